#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// A broken property ends the run like a crash, so that libFuzzer keeps the
// input that broke it.
#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property broken: %s (%s)\n", __FILE__, __LINE__, what, #condition);           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace fuzz {

// Bytes in hexadecimal on one line of the report of a broken property.
inline void PrintBytes(const char *name, const std::uint8_t *bytes, std::size_t size)
{
    std::fprintf(stderr, "%s (%zu bytes):", name, size);
    for (std::size_t i = 0; i < size; ++i)
        std::fprintf(stderr, " %02x", bytes[i]);
    std::fprintf(stderr, "\n");
}
inline void PrintBytes(const char *name, const std::vector<std::uint8_t> &bytes)
{
    PrintBytes(name, bytes.data(), bytes.size());
}

// Bytes in a heap block of exactly their size (one byte for none), so that
// AddressSanitizer sees a read one past them; a vector may keep spare room.
class ExactBytes {
public:
    ExactBytes(const std::uint8_t *data, std::size_t size) : bytes(new std::uint8_t[size > 0 ? size : 1]), count(size)
    {
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = data[i];
    }
    explicit ExactBytes(const std::vector<std::uint8_t> &data) : ExactBytes(data.data(), data.size()) {}
    ~ExactBytes() { delete[] bytes; }
    ExactBytes(const ExactBytes &) = delete;
    ExactBytes &operator=(const ExactBytes &) = delete;

    const std::uint8_t *data() const { return bytes; }
    std::uint8_t *data() { return bytes; }
    std::size_t size() const { return count; }

private:
    std::uint8_t *bytes;
    std::size_t count;
};

// Takes the fuzzer's bytes from the front: choices first, the rest as data.
class InputReader {
public:
    InputReader(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}

    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    unsigned Word()
    {
        const unsigned low = Byte();
        return low | static_cast<unsigned>(Byte()) << 8;
    }
    std::size_t Left() const { return size - at; }
    const std::uint8_t *Here() const { return data + at; }
    // Up to count bytes, fewer at the end.
    std::vector<std::uint8_t> Take(std::size_t count)
    {
        const std::size_t taken = count < Left() ? count : Left();
        std::vector<std::uint8_t> bytes(data + at, data + at + taken);
        at += taken;
        return bytes;
    }
    std::vector<std::uint8_t> Rest() { return Take(Left()); }

private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
};

} // namespace fuzz
