// Any bytes as a parameter image with a Standard Interfaces block, in both
// builds' codecs: the decoder reads only the image, the encoder writes only
// its block's bytes inside the image, and a second decode and encode of
// what was written give the same panels and bytes. Panels from the input,
// written into a new block, read back as they were.
//
// Input: a choice byte, the bytes the choices ask for (a position, a length,
// 64 bytes of panel settings, in this order), then the image.
//   bit 0: encode panels from the input instead of the decoded ones
//   bit 1: encode with a payload length from the input, as a scanner's
//          Capabilities reply sets it, instead of the decoded one
//   bit 2: encode into an image too short for the whole block
//   bit 3: decode at a position from the input instead of the first block
#include "FuzzCheck.h"

#include "files/core/ParameterImage.h"
#include "files/core/StandardInterfaces.h"
#include "variants/BuildVariant.h"

#include <algorithm>

namespace {

constexpr std::size_t Guard = 32;
constexpr std::uint8_t GuardByte = 0xA5;

// Settings as the panels' controls can hold them: an item of each list, a
// box ticked or not. A combo box whose field can hold a value that is no
// item is left without a selection by a build that decodes such a value so
// (an input byte from 0xF0 up).
StandardInterfacesPanels PanelsFrom(fuzz::InputReader &input, const BuildVariant &build)
{
    const bool auxiliary = build.fifthPanel == FifthPanel::AuxiliaryRS232Port;
    auto item = [&](int items) { return static_cast<int>(input.Byte() % items); };
    auto itemOrNone = [&](int items) {
        const std::uint8_t byte = input.Byte();
        return build.unlistedComboIndex == NoSelection && byte >= 0xF0 ? NoSelection : byte % items;
    };
    auto ticked = [&] { return (input.Byte() & 1) != 0; };
    StandardInterfacesPanels p;
    SingleRS232Settings &s = p.singleRS232;
    s.baudRate = item(9), s.parity = itemOrNone(5), s.hardwareHandshaking = itemOrNone(5);
    s.softwareHandshaking = itemOrNone(5);
    s.serialResponseTimeout = item(5), s.retailFormatType = itemOrNone(7), s.intercharacterDelay = item(5);
    s.nixdorfBeepLed = itemOrNone(3);
    s.twoStopBits = ticked(), s.sevenDataBits = ticked(), s.rtsHigh = ticked(), s.beepOnBel = ticked();
    s.checkReceiveErrors = ticked(), s.ignoreUnknownChars = ticked();
    WedgeSettings &w = p.wedge;
    w.terminalType = itemOrNone(4), w.countryCode = itemOrNone(11), w.keystrokeDelay = item(3);
    w.convertWedgeData = item(3);
    w.makeAndBreak = ticked(), w.ignoreUnknownChars = ticked(), w.interScanCodeDelay = ticked();
    w.altNumericKeypad = ticked(), w.capsLockOverride = ticked(), w.capsLock = ticked();
    w.functionKeyMapping = ticked(), w.fn1Substitution = ticked();
    USBConfigSettings &u = p.usbConfig;
    u.usbType = item(build.usbDeviceTypeCount), u.countryCode = item(build.countryCount), u.keystrokeDelay = item(3);
    u.convertCase = item(3);
    u.ignoreUnknownChars = ticked(), u.statusHandshake = build.statusHandshake ? ticked() : true;
    u.capsLockOverride = ticked();
    u.emulateKeypad = ticked(), u.fn1Substitution = ticked(), u.functionKeyMapping = ticked();
    u.simulatedCapsLock = ticked();
    p.ibm46xx.portAddress = item(4), p.ibm46xx.convertToCode39 = ticked();
    if (auxiliary) {
        AuxRS232Settings &a = p.auxRS232;
        a.baudRate = item(7), a.parity = item(5), a.serialResponseTimeout = item(5);
        a.hardwareHandshaking = item(5), a.softwareHandshaking = item(5);
        a.twoStopBits = ticked(), a.sevenBits = ticked(), a.rtsHigh = ticked(), a.checkReceiveErrors = ticked();
    } else {
        WandEmulationSettings &g = p.wandEmulation;
        g.terminalType = itemOrNone(3), g.leadingMargin = item(3);
        g.wandBarOutLow = ticked(), g.ignoreUnknownChars = ticked(), g.convertToCode39 = ticked();
        g.fullAsciiConversion = ticked();
    }
    return p;
}

// Encodes into an image of imageLength bytes at position, with guard bytes
// around it and the image's own bytes in front of the block kept; returns
// the image.
std::vector<std::uint8_t> EncodeChecked(const StandardInterfacesCodec &codec, const StandardInterfacesPanels &panels,
                                        int payloadLength, int imageLength, int position)
{
    std::vector<std::uint8_t> buffer(Guard + static_cast<std::size_t>(imageLength) + Guard, GuardByte);
    std::uint8_t *image = buffer.data() + Guard;
    for (int i = 0; i < imageLength; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const int after = codec.Encode(panels, payloadLength, image, imageLength, position);
    FUZZ_CHECK(after == position + StandardInterfacesCodec::HeadSize + payloadLength,
               "the encoder returns the position after the block");
    for (std::size_t i = 0; i < Guard; ++i)
        FUZZ_CHECK(buffer[i] == GuardByte && buffer[buffer.size() - 1 - i] == GuardByte,
                   "nothing is written outside the image");
    for (int i = 0; i < position; ++i)
        FUZZ_CHECK(image[i] == static_cast<std::uint8_t>(i * 7 + 3), "nothing is written in front of the block");
    return std::vector<std::uint8_t>(image, image + imageLength);
}

// Panels written into a new block, where every sub-record has its room,
// and read back by a codec of the same build: the same panels, a combo box
// without a selection included. The twelfth country of the auxiliary-port
// build has no code of its own and reads back as the first.
void CheckPanelsSurvive(const BuildVariant &build, const StandardInterfacesPanels &panels)
{
    // Room for the count, the zero byte and all five sub-records.
    constexpr int PayloadLength = 80;
    const StandardInterfacesCodec writer(*build.standardInterfaces, build.unlistedComboIndex);
    const std::vector<std::uint8_t> block =
        EncodeChecked(writer, panels, PayloadLength, StandardInterfacesCodec::HeadSize + PayloadLength, 0);
    StandardInterfacesCodec reader(*build.standardInterfaces, build.unlistedComboIndex);
    const fuzz::ExactBytes exact(block);
    const StandardInterfacesPanels reread = reader.Decode(exact.data(), static_cast<int>(exact.size()), 0);
    StandardInterfacesPanels expected = panels;
    if (build.countryCount == 12 && expected.usbConfig.countryCode == 11)
        expected.usbConfig.countryCode = 0;
    if (!(reread == expected))
        fuzz::PrintBytes("written", block);
    FUZZ_CHECK(reread == expected, "panels written into a new block read back as they were");
}

void CheckBuild(const BuildVariant &build, const std::uint8_t *data, std::size_t size)
{
    const StandardInterfacesLayout &layout = *build.standardInterfaces;
    fuzz::InputReader input(data, size);
    const std::uint8_t choices = input.Byte();
    const int positionByte = (choices & 8) ? input.Byte() : 0;
    const int lengthByte = (choices & 6) ? input.Byte() : 0;
    const std::vector<std::uint8_t> panelBytes = (choices & 1) ? input.Take(64) : std::vector<std::uint8_t>{};
    const fuzz::ExactBytes image(input.Here(), input.Left());
    const int imageLength = static_cast<int>(image.size());

    int position = 0;
    if (choices & 8) {
        position = positionByte - 8;
    } else {
        const std::vector<ImageRecord> blocks =
            FindArrayRecords(image.data(), image.size(), StandardInterfacesRecordNumber);
        if (!blocks.empty())
            position = static_cast<int>(blocks.front().position);
    }
    StandardInterfacesCodec first(layout, build.unlistedComboIndex);
    const StandardInterfacesPanels decoded = first.Decode(image.data(), imageLength, position);
    FUZZ_CHECK(first.DecodedPayloadLength() >= 0 && first.DecodedPayloadLength() <= 255, "a one-byte payload length");
    FUZZ_CHECK(first.Kept().size() <= static_cast<std::size_t>(std::max(0, imageLength - std::max(0, position))),
               "the decoder keeps only bytes of the image");

    fuzz::InputReader panelInput(panelBytes.data(), panelBytes.size());
    const StandardInterfacesPanels panels = (choices & 1) ? PanelsFrom(panelInput, build) : decoded;
    if (choices & 1)
        CheckPanelsSurvive(build, panels);
    const int payloadLength = (choices & 2) ? lengthByte : first.DecodedPayloadLength();
    const int blockSize = StandardInterfacesCodec::HeadSize + payloadLength;
    const int shortBy = (choices & 4) ? lengthByte % (blockSize + 1) : 0;
    const int at = std::max(position, 0);
    const std::vector<std::uint8_t> written = EncodeChecked(first, panels, payloadLength, at + blockSize - shortBy, at);
    if (shortBy > 0)
        return;

    // What was written, decoded and encoded again, stays as it is.
    StandardInterfacesCodec second(layout, build.unlistedComboIndex);
    const StandardInterfacesPanels reread = second.Decode(written.data(), static_cast<int>(written.size()), at);
    const std::vector<std::uint8_t> rewritten =
        EncodeChecked(second, reread, payloadLength, static_cast<int>(written.size()), at);
    if (rewritten != written) {
        fuzz::PrintBytes("decoded block", first.Kept());
        fuzz::PrintBytes("written", written);
        fuzz::PrintBytes("rewritten", rewritten);
    }
    FUZZ_CHECK(rewritten == written, "a second decode and encode give the same bytes");
    StandardInterfacesCodec third(layout, build.unlistedComboIndex);
    FUZZ_CHECK(third.Decode(rewritten.data(), static_cast<int>(rewritten.size()), at) == reread,
               "a second decode and encode give the same panels");
    // Nothing changed on the panels and the whole block fitted its length
    // byte: the panels come back as they were decoded.
    const bool wholeBlock = first.Kept().size() == static_cast<std::size_t>(StandardInterfacesCodec::HeadSize) +
                                                       static_cast<std::size_t>(first.DecodedPayloadLength());
    if (!(choices & 3) && wholeBlock)
        FUZZ_CHECK(reread == decoded, "panels written unchanged read back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    CheckBuild(FullBuild, data, size);
    CheckBuild(AuxiliaryPortBuildVariant, data, size);
    return 0;
}
