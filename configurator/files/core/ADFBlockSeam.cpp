#include "files/core/ADFBlockSeam.h"

namespace {

ADFBlockCodec StandIn()
{
    ADFBlockCodec codec;
    codec.encode = [] { return BlankRuleBlock(); };
    codec.decode = [](const ImageBytes &) {};
    codec.reset = [] {};
    codec.sizes = [] { return ADFSizes{}; };
    return codec;
}

ADFBlockCodec &Installed()
{
    static ADFBlockCodec codec = StandIn();
    return codec;
}

} // namespace

void InstallADFBlockCodec(const ADFBlockCodec &codec)
{
    ADFBlockCodec &installed = Installed();
    // Example: a codec with only decode set replaces decode and keeps the installed encode, reset
    // and sizes.
    if (codec.encode)
        installed.encode = codec.encode;
    if (codec.decode)
        installed.decode = codec.decode;
    if (codec.reset)
        installed.reset = codec.reset;
    if (codec.sizes)
        installed.sizes = codec.sizes;
}

void InstallADFStandIn()
{
    Installed() = StandIn();
}

const ADFBlockCodec &CurrentADFBlockCodec()
{
    return Installed();
}

ImageBytes BlankRuleBlock()
{
    return {0x21, 0x88, 0x01, 0x00, 0x00, 0x00, 0x00};
}
