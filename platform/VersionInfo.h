#pragma once

// The version resource of a program: an ELF section ".quillet_version" that
// holds "ProductName=...\0FileVersion=a.b.c.d\0". The launcher reads it from
// the program files in its own folder.
#define QUILLET_VERSION_RESOURCE(productName, fileVersion)                                                             \
    extern "C" {                                                                                                       \
    __attribute__((section(".quillet_version"), used, retain)) const char QuilletVersionResource[] =                   \
        "ProductName=" productName "\0FileVersion=" fileVersion;                                                       \
    }
