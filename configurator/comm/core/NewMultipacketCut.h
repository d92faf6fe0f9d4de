#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Cutting a message that carries a parameter image (a Param Send) into the
// packets of new multipacketing. Every packet is a complete message of its
// own: the message's first 8 bytes with the length field set to the
// packet's own L, then whole records (any number of byte and word records,
// or one chunk of one array record and nothing else), then room for the
// CRC. A chunk is the record's number, the chunk's data length and its
// offset within the record's data (both little-endian words), then the
// data.

// How a cut ends after its packets.
enum class CutEnd {
    Complete,               // every record went into the packets
    ArrayRecordsDropped,    // an array record after the first record found the
                            // packets too small for a chunk: it and every
                            // record after it are left out
    PacketSizeRefused,      // a byte record found the packets below 13 bytes, or
                            // a word record found no packet that takes it
    ArrayPacketSizeRefused, // the first record is an array record and the
                            // packets are below 17 bytes
    InvalidRecord,          // a record of an invalid kind, or one that runs
                            // past the message
};

struct NewMultipacket {
    std::vector<std::uint8_t> bytes; // L + 2 bytes, the CRC's two left 0
    // The scanner's answer to this packet is part of the joined answer,
    // except after a chunk that more of its record follows.
    bool keepsAnswer = true;
};

// The packets go out in order. A packet goes as soon as the next record
// does not fit into it, so when the cut ends in a refusal or an invalid
// record, the packets listed are those that filled up before that record
// and went out before the end was known; the records gathered after them
// are not sent.
struct NewMultipacketCut {
    std::vector<NewMultipacket> packets;
    CutEnd end = CutEnd::Complete;
};

// Cuts a message (a packet buffer with its length field filled in, as
// SendSPCIMessage takes it) for a scanner that takes packets of at most
// maxPacketSize bytes on the line (at least 12).
NewMultipacketCut CutNewMultipackets(const std::vector<std::uint8_t> &message, std::size_t maxPacketSize);

// Whether a Param Send of the scanner can be its answer to one packet of a
// cut (the packet's bytes, its records from offset 8 up to its L). The
// scanner answers a packet with the records of it that it stored, so every
// record of the answer is one the packet carried: a byte or word record one
// of the same number; an array record a chunk of the same number whose data
// its own reach into. The array records of one number that follow one
// another in the answer are taken together, as one record whose data are
// all of theirs, since the scanner may answer a chunk with the chunk alone,
// with the record as it holds it so far from offset 0, or with every chunk
// of it that it holds so far (an array record without data reaches into
// every chunk). An answer without records pairs with every packet; one with
// a record of an invalid kind, or one cut short, with none.
bool AnswerPairsWithPacket(const std::vector<std::uint8_t> &packet, const std::uint8_t *answer,
                           std::size_t answerLength);

// The records the packets of a cut carried, in order, each whole: a byte or
// word record as it stands, an array record as one record from offset 0
// with the data of all of its chunks.
std::vector<std::vector<std::uint8_t>> RecordsSent(const std::vector<NewMultipacket> &packets);

// What the scanner's answers to the packets of one message listed, all of
// them together, whichever packet each answered. The scanner lists only
// what it stored, so a record it listed with the value sent is stored,
// whatever answer listed it and whenever it came. An array record goes out
// in chunks and comes back as the scanner holds it: each chunk alone at its
// offset, the record so far from offset 0, or every chunk held so far; it is
// listed as sent when the data listed of its number, within its length and
// equal to it there, cover all of its data, in one answer or in several.
class ListedRecords {
public:
    // Takes the records of one answer (a Param Send's payload). An answer
    // with a record of an invalid kind, or one cut short, adds nothing: it
    // cannot be read as a list.
    void Add(const std::uint8_t *answer, std::size_t length);
    // Whether the answers listed the record (whole, as RecordsSent gives it).
    bool Lists(const std::vector<std::uint8_t> &record) const;
    void Clear();

private:
    std::set<std::vector<std::uint8_t>> plain_; // byte and word records
    // The array records listed, by number: offset and data.
    std::map<int, std::set<std::pair<std::size_t, std::vector<std::uint8_t>>>> arrays_;
};
