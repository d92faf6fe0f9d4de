#include "Fenwick.h"

namespace {

// Bit k of a byte moves to the bit that entry k marks. Chosen without fixed
// points, so no bit stays where it was.
constexpr unsigned char ScrambleBitTable[8] = {0x20, 0x01, 0x80, 0x10, 0x02, 0x40, 0x08, 0x04};

// Position i of an n-byte buffer comes from (i * ScrambleMultiplier) mod n,
// which visits every position only when n shares no factor with the
// multiplier. A prime keeps the lengths that lose bytes to its multiples.
constexpr int ScrambleMultiplier = 251;

constexpr bool IsBitPermutation()
{
    unsigned seen = 0;
    bool identity = true;
    for (int k = 0; k < 8; ++k) {
        const unsigned entry = ScrambleBitTable[k];
        if (entry == 0 || (entry & (entry - 1)) != 0 || (seen & entry) != 0)
            return false;
        seen |= entry;
        identity = identity && entry == (1u << k);
    }
    return seen == 0xFF && !identity;
}

static_assert(IsBitPermutation(), "ScrambleBitTable must move the eight bits to eight different places");
static_assert(ScrambleMultiplier >= 2 && ScrambleMultiplier <= 255);
// The position product must fit the int it is computed in.
static_assert(65535LL * ScrambleMultiplier <= 0x7FFFFFFFLL);

unsigned char PermuteBits(unsigned char value)
{
    unsigned char result = 0;
    for (int k = 0; k < 8; ++k) {
        if ((value >> k) & 1)
            result |= ScrambleBitTable[k];
    }
    return result;
}

unsigned char UnpermuteBits(unsigned char value)
{
    unsigned char result = 0;
    for (int k = 0; k < 8; ++k) {
        if (value & ScrambleBitTable[k])
            result |= static_cast<unsigned char>(1u << k);
    }
    return result;
}

int ScrambledPosition(int position, int length)
{
    return (position * ScrambleMultiplier) % length;
}

} // namespace

// Both functions read source positions after they have written destination
// positions, which is why the two buffers must be separate.
void ZS_SCRAMBLE(char *source, char *destination, unsigned short length)
{
    if (length == 0 || source == nullptr || destination == nullptr)
        return;
    const int n = length;
    for (int i = 0; i < n; ++i)
        destination[i] = static_cast<char>(PermuteBits(static_cast<unsigned char>(source[ScrambledPosition(i, n)])));
}

void ZS_UNSCRAMBLE(char *source, char *destination, unsigned short length)
{
    if (length == 0 || source == nullptr || destination == nullptr)
        return;
    const int n = length;
    for (int i = 0; i < n; ++i)
        destination[ScrambledPosition(i, n)] = static_cast<char>(UnpermuteBits(static_cast<unsigned char>(source[i])));
}
