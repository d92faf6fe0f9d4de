#pragma once

#include "files/core/ParameterImage.h"

#include <functional>

// Where the ADF rules meet the parameter image and the configuration file.
// The ADF rule model plugs its encoder, decoder, reset and size numbers in
// here once (InstallADFBlockCodec); until it does, the ADF part of every
// image is the block of one blank Rule 1, decoding changes nothing, and
// every size number is 0.
struct ADFBlockCodec {
    // The whole ADF parameter block of the current rules: record 0x2188
    // with its 6-byte head (number, payload length, offset 0) and payload.
    std::function<ImageBytes()> encode;
    // Rebuilds the rules from the payload of one 0x2188 record (the bytes
    // after its head; may be longer than any buffer of the decoder).
    std::function<void(const ImageBytes &payload)> decode;
    // Returns the rules to one blank Rule 1 with its page.
    std::function<void()> reset;
    // The [CADFSize] numbers of the current rules: whole size, largest
    // action size, largest criteria size.
    std::function<ADFSizes()> sizes;
};

// A member left empty keeps what was installed for it before.
void InstallADFBlockCodec(const ADFBlockCodec &codec);
// Back to the blank Rule 1 stand-in.
void InstallADFStandIn();
const ADFBlockCodec &CurrentADFBlockCodec();

// The block of no rule with an action: head 0x21 0x88, payload length 1,
// offset 0, and the payload byte 0 (no rule written).
ImageBytes BlankRuleBlock();
