#pragma once

#include "files/core/StandardInterfaces.h"

#include "StandardInterfacesTestSupport.h"

#include <gtest/gtest.h>

// A codec over one build's layout and its rule for unlisted items: encodes into a fresh image filled with
// 0xEE (so untouched bytes show) and decodes from guarded bytes (so a read
// past the block ends the test).
class StandardInterfacesCodecFixture : public ::testing::Test {
protected:
    StandardInterfacesCodecFixture(const StandardInterfacesLayout &layout, int unlistedIndex)
        : codec(layout, unlistedIndex)
    {
    }

    Bytes Encode(const StandardInterfacesPanels &panels, int payloadLength = 80, int *returned = nullptr)
    {
        Bytes image(6 + payloadLength, 0xEE);
        const int end = codec.Encode(panels, payloadLength, image.data(), static_cast<int>(image.size()), 0);
        if (returned)
            *returned = end;
        return image;
    }

    StandardInterfacesPanels Decode(const Bytes &block)
    {
        GuardedBytes guarded(block);
        return codec.Decode(guarded.Data(), guarded.Size(), 0);
    }

    StandardInterfacesCodec codec;
};
