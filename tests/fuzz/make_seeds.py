#!/usr/bin/env python3
"""Writes the checked-in seed inputs of the fuzz targets into tests/fuzz/seeds/.

The style-sheet and configuration-file targets start from the files in
samples/ and tests/data/ directly (scripts/fuzz.sh hands those folders over),
the configuration-file target also from those files cut short after an
image; the others take the byte forms those files hold (parameter images, Standard
Interfaces blocks, print templates) and a few hand-made ones (ADF rule
payloads, scanner conversations, the scripts of a scanner that a write is
sent to). Run it again after a sample changes.
"""

import pathlib
import re
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2]
SEEDS = ROOT / "tests" / "fuzz" / "seeds"
DAT_FILES = [ROOT / "tests/data/files/Golden.dat", ROOT / "samples/UserFiles/CheckoutLanes.dat"]
STYLE_SHEETS = sorted((ROOT / "samples/StyleSheetFiles").glob("*.sss"))


def write(target, name, data):
    folder = SEEDS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(bytes(data))


def section_image(dat, section):
    """The bytes of a [Parameters] or [ADFParameters] section."""
    marker = b"[" + section + b"]\n"
    at = dat.index(marker) + len(marker)
    space = dat.index(b" ", at)
    length = int(dat[at:space])
    return dat[space + 1:space + 1 + length]


def sub_record(tag, fields):
    return tag + b"\x00" + bytes([5 + len(fields)]) + bytes(fields)


def si_block(payload_length, sub_records):
    body = bytes([len(sub_records), 0]) + b"".join(sub_records)
    body = body.ljust(payload_length, b"\x00")
    return b"\x20\x87" + struct.pack("<H", payload_length) + b"\x00\x00" + body


# Standard Interfaces: a choice byte of 0 (decode, encode what was decoded),
# then the image.
def standard_interfaces_seeds():
    for dat in DAT_FILES:
        write("StandardInterfacesFuzzer", dat.stem + "-parameters", b"\x00" + section_image(dat.read_bytes(),
                                                                                          b"Parameters"))
    full = si_block(80, [sub_record(b"XSA", [1, 2, 3]), sub_record(b"MHA", [7, 0x80, 0x12, 25, 0xC8, 50, 0, 0]),
                         sub_record(b"XAA", [1, 2, 20, 0x04, 0, 0, 0x09, 0]),
                         sub_record(b"XUA", [5, 9, 40, 0x40, 0x04, 0x60, 0, 0]),
                         sub_record(b"XPA", [0x21, 0, 0, 0, 0, 0]), sub_record(b"XGA", [1, 140, 0, 0x17, 0, 0])])
    aux = si_block(80, [sub_record(b"SSI", [9]), sub_record(b"MHA", [0, 0, 0, 20, 0, 0, 0, 0]),
                        sub_record(b"XUA", [3, 18, 0, 0x01, 0x05, 0x10, 0, 0]),
                        sub_record(b"ASP", [8, 0x91, 0x21, 99, 0x08, 0, 0, 0])])
    write("StandardInterfacesFuzzer", "full-build-block", b"\x00" + full)
    write("StandardInterfacesFuzzer", "aux-build-block", b"\x00" + aux)
    # Changed panels (64 setting bytes) written into the decoded block.
    write("StandardInterfacesFuzzer", "changed-panels", b"\x01" + bytes(range(1, 65)) + full)
    # The same with every combo box that can be left without a selection
    # left so (a setting byte from 0xF0 up): parity, the two handshakes,
    # retail format and Nixdorf options, the Wedge terminal type and
    # country, the Wand Emulation terminal type.
    settings = bytearray(range(1, 65))
    for index in (1, 2, 3, 5, 7, 14, 15, 39):
        settings[index] = 0xF0 + index % 16
    write("StandardInterfacesFuzzer", "panels-without-selection", b"\x01" + bytes(settings) + full)


# Configuration files beside the samples: files that end right after an
# image, so that a length reaching past the file is one step away.
def config_file_seeds():
    for dat in DAT_FILES:
        data = dat.read_bytes()
        for section in (b"Parameters", b"ADFParameters"):
            marker = b"[" + section + b"]\n"
            at = data.index(marker) + len(marker)
            space = data.index(b" ", at)
            end = space + 1 + int(data[at:space])
            write("ConfigFileFuzzer", "%s-ends-after-%s" % (dat.stem, section.decode()), data[:end])


def nibbles_rule(nibbles):
    if len(nibbles) % 2:
        nibbles = nibbles + [0xE]
    packed = bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))
    return bytes([len(nibbles)]) + packed


# One rule of a few criteria and one action.
ONE_RULE = bytes([0x01, 0x0A, 0x11, 0xD0, 0x1F, 0x33, 0x05])


# Two rules with every kind of criterion and action between them.
def every_kind_rules():
    criteria = [1, 1, 0xD, 0, 1, 0xD, 2, 5, 7, 0, 0xA, 9, 0, 3, 0, 2, 4, 1, 4, 2, 0xF]
    actions = [0, 1, 0, 0, 5, 1, 1, 0, 0xD, 3, 0, 4, 1, 3, 1, 3, 3, 0, 2, 3, 4, 0, 1, 3, 5, 2, 2, 4, 1, 4, 1,
               6, 0, 6, 1, 6, 2, 6, 3, 0, 5, 6, 4, 6, 5, 6, 6, 0, 0, 7, 3, 8, 9, 1, 1, 0xA, 0, 2]
    return b"\x02" + nibbles_rule(criteria + actions) + nibbles_rule([1, 1, 0xF, 4, 5, 0, 1, 4, 3, 0, 2])


# ADF payloads: the rule count, then each rule's nibble count and nibbles.
def adf_seeds():
    for dat in DAT_FILES:
        write("ADFBlockFuzzer", dat.stem + "-adf", section_image(dat.read_bytes(), b"ADFParameters")[6:])
    write("ADFBlockFuzzer", "one-rule", ONE_RULE)
    write("ADFBlockFuzzer", "every-kind", every_kind_rules())
    write("ADFBlockFuzzer", "rule-without-action", b"\x02" + nibbles_rule([1, 1, 7, 0, 5, 0xF]) +
          nibbles_rule([1, 1, 0xF, 8, 0]))


# Code 128: the print templates of the sample style sheets and texts whose
# check values are known.
def code128_seeds():
    texts = {"80", "4", "7B1211", "SXSAC10101016", ""}
    for sheet in STYLE_SHEETS:
        texts.update(re.findall(rb"print=([^ \r\n]+)", sheet.read_bytes()))
    for index, text in enumerate(sorted(t if isinstance(t, bytes) else t.encode() for t in texts)):
        write("Code128Fuzzer", "text-%02d" % index, text)


# Scanner conversations: a choice byte, the image to write, then the
# scanner's packets, each framed by the scanner (flag 1) unless said.
def packet(body, flags=1):
    return bytes([flags]) + struct.pack("<H", len(body)) + bytes(body)


def message(opcode, sub_code, payload=b"", flags=0, number=0):
    return bytes([1, opcode, sub_code, flags]) + struct.pack("<H", number) + bytes(payload)


def capabilities(max_packet_size, max_packet_count):
    # Standard Interfaces length 80, the ADF buffer of 16 bytes, criteria 60
    # and action 200.
    fixed = bytes(5) + bytes([80]) + struct.pack("<HHHHH", max_packet_size, 16, 60, 200, max_packet_count)
    supported = bytes([0x04, 0x02, 0x04, 0x01, 0x08, 0x01, 0x03, 0x11])
    return message(0x05, 0x01, fixed + supported)


def chunk(number, data, start, stop):
    """The chunk of an array record that holds data[start:stop]."""
    return bytes(number) + struct.pack("<HH", stop - start, start) + bytes(data[start:stop])


def spci_seeds():
    dat = DAT_FILES[0].read_bytes()
    image = section_image(dat, b"Parameters") + section_image(dat, b"ADFParameters")
    revision = message(0x05, 0x03, b"SLX40AAB")
    ack = message(0x02, 0x01)
    read_current, read_defaults, write_current, write_defaults = 0x06, 0x04, 0x02, 0x00
    product, new_scheme, repeat, both = 0x20, 0x01, 0x08, 0x80

    def seed(name, choices, packets, sent=b""):
        write("SpciLinkFuzzer", name, bytes([choices]) + struct.pack("<H", len(sent)) + sent +
              b"".join(packets))

    # Whole records: the byte and word records, then the Standard
    # Interfaces block.
    stored = section_image(dat, b"Parameters")
    records_end = 16
    seed("read-one-packet", read_current | both,
         [packet(capabilities(512, 8)), packet(revision), packet(message(0x08, 0x01, stored))])
    mpch = lambda flags, count, total: bytes([2, flags]) + struct.pack("<HI", count, total)
    seed("read-classic-packets", read_defaults | product | both,
         [packet(capabilities(512, 8)), packet(revision), packet(mpch(0, 2, len(stored))),
          packet(message(0x08, 0x01, stored[:records_end], number=1)),
          packet(message(0x08, 0x01, stored[records_end:], number=2))])
    # A classic answer whose packets carry less than its header announced:
    # the receive must fail.
    seed("read-classic-short-of-total", read_defaults | product | both,
         [packet(capabilities(512, 8)), packet(revision), packet(mpch(0, 2, len(stored) + 4)),
          packet(message(0x08, 0x01, stored[:records_end], number=1)),
          packet(message(0x08, 0x01, stored[records_end:], number=2))])
    seed("read-new-packets", read_current | new_scheme | repeat | both,
         [packet(capabilities(512, 8)), packet(revision), packet(mpch(0x04, 2, len(stored))),
          packet(message(0x08, 0x01, stored[:records_end], flags=0x04, number=1)),
          packet(message(0x08, 0x01, stored[records_end:], number=2))])
    # The first data packet asks for no more: one more is read all the same,
    # and the message is both packets.
    seed("read-new-first-packet-asks-for-no-more", read_current | new_scheme | repeat | both,
         [packet(capabilities(512, 8)), packet(revision), packet(mpch(0x04, 2, len(stored))),
          packet(message(0x08, 0x01, stored[:records_end], number=1)),
          packet(message(0x08, 0x01, stored[records_end:], number=1))])
    # A message may end with an empty packet.
    seed("read-new-packets-empty-last", read_current | new_scheme | repeat | both,
         [packet(capabilities(512, 8)), packet(revision), packet(mpch(0x04, 3, len(stored))),
          packet(message(0x08, 0x01, stored[:records_end], flags=0x04, number=1)),
          packet(message(0x08, 0x01, stored[records_end:], flags=0x04, number=2)),
          packet(message(0x08, 0x01, number=3))])
    # A scanner that goes on sending empty packets flagged "more follows"
    # past the packets its header announced: the receive must end all the
    # same.
    seed("read-new-packets-endless-empty", read_current | new_scheme | repeat | both,
         [packet(capabilities(512, 8)), packet(revision), packet(mpch(0x04, 3, len(stored))),
          packet(message(0x08, 0x01, stored[:records_end], flags=0x04, number=1)),
          packet(message(0x08, 0x01, flags=0x04, number=2))])
    # Answers whose array records the scanner cut into chunks across its
    # packets; the host joins the chunks of each record again, the first at
    # offset 0 and each further one where the one before ended. The scanner
    # falls silent after its last packet, so that an answer a mutation leaves
    # open ends at the next time-out rather than after thousands of repeats,
    # and the fuzzer spends its runs on the chunks.
    def new_answer(name, payloads):
        data = [packet(message(0x08, 0x01, payload, flags=0x04 if index < len(payloads) else 0, number=index))
                for index, payload in enumerate(payloads, 1)]
        seed(name, read_current | new_scheme | both,
             [packet(capabilities(512, 8)), packet(revision), packet(mpch(0x04, len(payloads), 0))] + data)

    records = stored[:records_end]
    block = stored[records_end:]
    block_data = block[6:]
    adf_data = every_kind_rules()
    # One record in several chunks, each in a packet of its own.
    new_answer("read-new-record-in-chunks",
               [chunk(block[:2], block_data, 0, 30), chunk(block[:2], block_data, 30, 60),
                chunk(block[:2], block_data, 60, len(block_data))])
    # A short record in chunks of one and two bytes, two of them in one
    # packet.
    new_answer("read-new-short-record-in-chunks",
               [chunk(b"\x21\x88", ONE_RULE, 0, 2) + chunk(b"\x21\x88", ONE_RULE, 2, 3),
                chunk(b"\x21\x88", ONE_RULE, 3, 5), chunk(b"\x21\x88", ONE_RULE, 5, len(ONE_RULE))])
    # Two short records cut in two, each cut falling between packets.
    short_block = bytes([1, 0]) + sub_record(b"XSA", [1, 2, 3])
    new_answer("read-new-short-records-cut",
               [records[:3] + chunk(block[:2], short_block, 0, 4),
                chunk(block[:2], short_block, 4, len(short_block)) + chunk(b"\x21\x88", ONE_RULE, 0, 3),
                chunk(b"\x21\x88", ONE_RULE, 3, len(ONE_RULE))])
    # Several records with cuts: the settings and the Standard Interfaces
    # block's first chunk in one packet, its second chunk and the ADF block's
    # first in the next, the rest of the ADF block in a third.
    new_answer("read-new-records-cut",
               [records + chunk(block[:2], block_data, 0, 40),
                chunk(block[:2], block_data, 40, len(block_data)) + chunk(b"\x21\x88", adf_data, 0, 20),
                chunk(b"\x21\x88", adf_data, 20, len(adf_data))])
    # The same chunks with the packets cut elsewhere: inside a chunk's head
    # and inside its data, and two chunks of one record in one packet.
    joined = (records + chunk(block[:2], block_data, 0, 40) + chunk(block[:2], block_data, 40, 55) +
              chunk(block[:2], block_data, 55, len(block_data)) + chunk(b"\x21\x88", adf_data, 0, 20) +
              chunk(b"\x21\x88", adf_data, 20, len(adf_data)))
    cuts = [records_end + 3, records_end + 6 + 40 + 6 + 15 + 6 + 10, len(joined) - 4]
    new_answer("read-new-records-cut-anywhere",
               [joined[start:stop] for start, stop in zip([0] + cuts, cuts + [len(joined)])])
    # Records in a single chunk each, at offset 0: a block alone in its
    # packet, two blocks of different numbers one after the other, and a
    # block of the same number after a setting, which is a record of its own.
    new_answer("read-new-single-chunks",
               [records, block, b"\x21\x88" + struct.pack("<HH", len(adf_data), 0) + adf_data + block,
                records[:3] + block])
    seed("read-damaged-then-resent", read_current,
         [packet(capabilities(512, 8)), packet(revision), packet(b"\x0a\x00\x01\x08\x01\x00\x00\x00\x01\x02\x00\x00", 0),
          packet(message(0x08, 0x01, stored))])
    seed("write-one-packet", write_current | both,
         [packet(capabilities(512, 8)), packet(revision), packet(message(0x08, 0x01, image))], image)
    seed("write-classic-packets", write_current | both,
         [packet(capabilities(40, 8)), packet(revision)] + [packet(ack)] * 6 +
         [packet(message(0x08, 0x01, image), 0x41)], image)
    seed("write-new-packets", write_current | new_scheme | both,
         [packet(capabilities(40, 8)), packet(revision)] + [packet(message(0x08, 0x01, image[:9]))] * 12, image)
    seed("write-defaults", write_defaults,
         [packet(capabilities(512, 8)), packet(revision), packet(ack)])
    seed("nak-denied", write_defaults,
         [packet(capabilities(512, 8)), packet(revision), packet(message(0x02, 0x02, b"\x06"))])
    seed("no-answer", read_current, [])


# Writes by new multipacketing against a scanner that answers every send:
# the header (time-out and modes, MaxPacketSize, the image's records, the
# records the scanner refuses, the answer styles, the sends of each try that
# CTS is withheld from), then for every data packet the scanner receives a
# flag byte, a delay byte, a byte of more choices when the flags ask for it
# and a byte for each stray answer. When the script runs out, every packet
# is answered at once.
def write_link_seeds():
    def header(timeout=0, repeat=None, packet_size=20, byte_records=0, word_records=0, long_extra=0,
               short_array=0, refused=0, positions=0, chunk_style=0, last_style=0, numbers=0, silent_after=0,
               words_mask=0, cts_withheld=0, stray_naks=False):
        flags = timeout | ((0x04 | repeat << 3) if repeat is not None else 0)
        return bytes([flags, packet_size - 20, byte_records, word_records, long_extra, short_array,
                      refused & 0xFF, refused >> 8, positions, chunk_style | last_style << 2 | numbers << 3 |
                      silent_after << 5, words_mask, cts_withheld & 0xFF, cts_withheld >> 8,
                      1 if stray_naks else 0])

    # copy_after: the copy of a twice-given answer comes this many ms after
    # it (a multiple of 20, up to 300); acks: CMD_ACKs that answer nothing
    # (CMD_NAKs that ask for the packet again, with stray_naks in the
    # header), "first" as the scanner has the packet, "half" half-way to the
    # answer.
    def send(delay_class=0, delay=0, nak=None, twice=False, strays=(), lost=False, copy_after=0, acks=()):
        flags = delay_class | (0x10 if twice else 0) | (0x80 if lost else 0)
        more = copy_after // 20 << 2
        for ack in acks:
            more |= {"first": 0x40, "half": 0x80}[ack]
        if nak is not None:
            flags |= 0x04
            more |= {6: 0, 4: 1, 5: 2}[nak]
        for i, _ in enumerate(strays):
            flags |= 0x20 << i
        if more:
            flags |= 0x08
        return bytes([flags, delay]) + (bytes([more]) if more else b"") + bytes(strays)

    def stray(kind, when, which=0):
        return {"copy": 0, "stale": 1, "empty": 2, "stale-all": 3}[kind] | when << 2 | which << 4

    def seed(name, head, *sends):
        write("WriteLinkFuzzer", name, head + b"".join(sends))

    # Three byte records in packet 1, a record of 5 bytes in two chunks of
    # 4 and 1 in packets 2 and 3.
    three_packets = header(packet_size=20, byte_records=3, positions=3)
    seed("honest", three_packets)
    # The answer to packet 1 comes twice, packet 3 is answered CMD_NAK 6:
    # the message is sent again, and packet 1 is answered as before.
    seed("answer-twice-then-nak", three_packets, send(twice=True), send(), send(nak=6))
    seed("answer-twice-then-nak-64", header(packet_size=64, byte_records=8, word_records=4, positions=0x0C,
                                            long_extra=40, words_mask=0x55),
         send(twice=True), send(), send(nak=6))
    # While packet 1 waits, a stale answer that lists only packet 2's
    # records comes before packet 1's own answer.
    seed("stale-answer-of-next-packet", header(packet_size=20, byte_records=5, positions=5),
         send(delay_class=1, delay=10, strays=[stray("stale", 1, which=1)]))
    # An empty answer to the first chunk comes twice; the copy arrives while
    # the host sends the last chunk.
    seed("empty-chunk-answer-twice", header(packet_size=20), send(twice=True))
    seed("empty-chunk-answer-twice-64", header(packet_size=64, byte_records=2, long_extra=47, positions=2),
         send(), send(twice=True))
    # The empty answer to the first chunk comes past the time-out, after the
    # host sent the chunk again; the answer to that send comes as well,
    # while the host sends the last chunk.
    seed("empty-chunk-answer-late-and-again", header(timeout=3, packet_size=64, long_extra=47),
         send(delay_class=3, delay=20), send(delay_class=1, delay=84), send(delay_class=1, delay=30))
    # The chunks answered with every chunk held and the record so far, the
    # last chunk with every chunk held; some records refused.
    seed("chunk-styles", header(packet_size=24, byte_records=4, word_records=2, long_extra=9, short_array=0x41,
                                refused=0x0A, positions=0x32, chunk_style=2, last_style=1, numbers=1),
         send(strays=[stray("empty", 2)]), send(twice=True), send(delay_class=2, delay=40),
         send(strays=[stray("copy", 0)]))
    seed("record-so-far", header(packet_size=20, long_extra=8, chunk_style=3, short_array=0x10, positions=0x10),
         send(strays=[stray("stale-all", 3, which=2)]), send(), send(twice=True))
    # Packet 2 is refused twice; on the second try a copy of packet 1's
    # first answer comes before packet 1's own answer, which the host then
    # discards: on the third try packet 1 is answered once more.
    seed("copy-before-answer-then-nak", three_packets, send(), send(nak=6),
         send(delay_class=1, delay=20, strays=[stray("copy", 1, which=4)]), send(nak=6))
    # While packet 2 waits for an answer that comes past the time-out, a
    # copy of packet 1's answer comes half-way: the wait still ends at the
    # time-out from the send.
    seed("copy-while-answer-late", header(timeout=2, packet_size=20, byte_records=5, positions=5),
         send(), send(delay_class=3, delay=0, strays=[stray("copy", 1, which=9)]))
    # The empty answer to the first chunk comes again 200 ms later, and the
    # last chunk is refused with CMD_NAK 5: the copy comes in the next try
    # after packet 1 went out, before its own answer.
    seed("copy-crosses-into-next-try-after-nak", three_packets, send(), send(twice=True, copy_after=200),
         send(nak=5), send(delay_class=1, delay=50))
    seed("copy-crosses-into-next-try-after-nak-64",
         header(packet_size=64, byte_records=8, word_records=4, positions=0x0C, long_extra=40, words_mask=0x55),
         send(), send(twice=True, copy_after=160), send(nak=4), send(delay_class=1, delay=40))
    # Every send of the first chunk is answered within the time-out, after a
    # CMD_ACK that answers nothing: the three CMD_ACKs end the try while the
    # three empty answers are on their way, and they come in the next try
    # while packet 1 waits.
    acked_chunk = send(delay_class=2, delay=60, acks=["first"])
    seed("acks-end-a-try-while-empty-answers-come", header(timeout=2, packet_size=20, byte_records=3, positions=3),
         send(), acked_chunk, acked_chunk, acked_chunk, send(delay_class=1, delay=200))
    # A copy of the first chunk's empty answer comes while the last chunk
    # waits, and the last chunk's own answer is lost: its answer may be the
    # copy, so it is sent again.
    seed("copy-and-lost-answer-on-last-packet", header(timeout=2, packet_size=20, long_extra=3),
         send(twice=True, copy_after=40), send(lost=True))
    seed("copy-and-lost-answer-on-last-packet-si", header(timeout=2, packet_size=40, byte_records=2, long_extra=10,
                                                          positions=2, numbers=1),
         send(), send(twice=True, copy_after=60), send(lost=True))
    # A copy of the first chunk's empty answer comes while the last chunk
    # waits, and the last chunk is refused with CMD_NAK 6: the message goes
    # again.
    seed("copy-then-nak-on-last-packet", header(timeout=2, packet_size=20, long_extra=3),
         send(twice=True, copy_after=40), send(delay_class=1, delay=30, nak=6))
    # CTS is withheld from one send of the message, then from three sends in
    # every try: those sends never go out, and the scanner owes them nothing.
    seed("cts-withheld-once", header(timeout=2, packet_size=20, byte_records=3, positions=3, cts_withheld=0x02))
    seed("cts-withheld-three-times-a-try", header(timeout=2, packet_size=20, byte_records=3, long_extra=8, positions=3,
                                                  cts_withheld=0x54))
    # An honest scanner on a line that adds nothing, answering at once, that
    # does not store some records: what it does not store its answers leave
    # out, so some packets are answered with nothing. Each at a time-out of
    # 20 s and of 1 s.
    for timeout, suffix in ((0, ""), (3, "-1s")):
        # Packets 1 and 2 carry three byte records each, none stored; the
        # array record's chunks are answered each with itself.
        seed("refused-two-packets-of-byte-records" + suffix,
             header(timeout=timeout, packet_size=20, byte_records=6, positions=6, refused=0x3F, chunk_style=1))
        # The first three chunks of the array record are answered with
        # nothing until the record is whole; the byte record after it is
        # not stored.
        seed("refused-record-after-empty-chunk-answers" + suffix,
             header(timeout=timeout, packet_size=20, byte_records=1, long_extra=8, refused=0x02, chunk_style=0))
        # Three byte records stored, then an array record of two chunks
        # that is not.
        seed("refused-array-record" + suffix,
             header(timeout=timeout, packet_size=20, byte_records=3, positions=3, refused=0x08, chunk_style=1))
        # Not one record of three byte records and an array record stored.
        seed("nothing-stored" + suffix,
             header(timeout=timeout, packet_size=20, byte_records=3, long_extra=4, positions=3, refused=0x0F))
    # The array record's two chunks, then three byte records that the
    # scanner refuses and a fourth that it stores, in packets of their own.
    # Two stray CMD_NAK 1 make the packet of refused records go three
    # times; the scanner answers every send in order, one to three seconds
    # apart, so that the last packet takes the second of them and its send
    # once more the third, its own answers coming later: the line has shown
    # trouble, and no answer listing nothing stands before the packet's own
    # answer has had its time-out.
    refused_then_stored = dict(timeout=2, packet_size=20, byte_records=4, positions=0, refused=0x0E)
    seed("stray-naks-then-every-send-answered-in-order", header(**refused_then_stored, stray_naks=True),
         send(), send(), send(delay_class=1, delay=250, acks=["first"]),
         send(delay_class=2, delay=182, acks=["first"]), send(delay_class=2, delay=255),
         send(delay_class=2, delay=255), send(), send(delay_class=2, delay=130))
    # The same image. The refused packet's first send is answered past the
    # time-out and the last packet is denied; on the second try that late
    # answer comes while the last packet waits, whose own answer comes past
    # the time-out, and an empty stray comes before the answer to its send
    # once more.
    seed("late-answer-of-the-try-before-taken-for-the-last-packet", header(**refused_then_stored),
         send(), send(), send(delay_class=3, delay=255), send(), send(nak=6),
         send(), send(), send(), send(delay_class=3, delay=0), send(),
         send(delay_class=2, delay=130, strays=[stray("empty", 1, which=1)]))
    # The array record's two chunks, the first answered with nothing, then
    # three byte records that the scanner refuses and three that it stores.
    # The answer to the packet of stored records is lost and a copy of the
    # refused packet's empty answer comes in its place. CTS is withheld from
    # the refused packet's send once more until the host gives it up: the
    # line has shown trouble, and the copy that comes at once after the
    # stored packet's send once more does not stand before that packet's own
    # answer, two seconds late, has had its time-out.
    seed("cts-withheld-from-a-send-once-more-then-a-copy",
         header(timeout=2, packet_size=20, byte_records=6, refused=0x0E, cts_withheld=0x10),
         send(), send(), send(), send(lost=True, strays=[stray("copy", 2)]),
         send(delay_class=2, delay=200, strays=[stray("copy", 1)]))
    # The array record's two chunks, the first answered with nothing, then
    # three byte records that the scanner refuses, three that it stores and
    # two that it refuses. The answer to the packet of stored records is
    # lost and a copy of the refused packet's empty answer comes in its
    # place, and another comes at once after its send once more, its own
    # answer two seconds late. Only then, at the last packet's send once
    # more, does the line show trouble, a CMD_ACK that answers nothing: the
    # copy that stood for the stored packet waits for its own answer.
    seed("copy-stood-then-trouble-within-its-own-time-out",
         header(timeout=2, packet_size=20, byte_records=8, refused=0x18E),
         send(), send(), send(), send(lost=True, strays=[stray("copy", 2)]), send(),
         send(), send(delay_class=2, delay=200, strays=[stray("copy", 1)]), send(acks=["first"]))
    # A scanner that answers two sends, then only repeats its last answer.
    seed("repeats-old-answer", header(timeout=2, repeat=4, packet_size=20, byte_records=5, positions=5,
                                      silent_after=1), send(), send())


if __name__ == "__main__":
    standard_interfaces_seeds()
    config_file_seeds()
    adf_seeds()
    code128_seeds()
    spci_seeds()
    write_link_seeds()
