// Arbitrary bytes through the shape reader: the container (plain or compressed), the
// header word check and the text compiler. The first byte picks how the rest is fed, so
// that mutations reach the compiler without first having to find the header by chance:
//   0: the rest is a whole shape file;
//   1: the rest is the UTF-16 text after the header word;
//   2: the rest is 8-bit text after the header word, one code unit per byte;
//   3: the rest is a binary block stream after its header text, built into a model whose
//      every level is then measured and drawn (on a device without a display).
// One model takes every input, as the object must stay usable after any failure; and a
// text that compiles must give one block whose length spans the stream.

#include "errors.h"
#include "sfModel_p.h"
#include "shape/block_reader.h"
#include "shape/block_stream.h"

#include <cstdint>
#include <cstdlib>
#include <orvix/sfModel.h>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> headerWordUtf16() {
    std::vector<std::uint8_t> b;
    for (const char16_t c : orvix::shape::kTextHeaderWord) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    b.push_back(' ');
    b.push_back(0);
    return b;
}

void compileAndCheck(std::vector<std::uint8_t> payload) {
    try {
        const bool binary = !payload.empty() && payload[0] == 'J';
        if (!orvix::shape::makeBlockStream(payload) || binary) return;
        orvix::shape::BlockReader r(payload, orvix::shape::kFirstBlock);
        if (r.enter().end != payload.size()) std::abort();
    } catch (const orvix::Failure&) {
    }
}

// Loads a block stream and asks the model everything a host asks.
void buildAndUse(orvix::sfModel& model, std::span<const std::uint8_t> blocks) {
    static const std::string header = "SIMISA@@@@@@@@@@JINX0s1b______\r\n";
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), blocks.begin(), blocks.end());
    orvix::detail::sfModelAccess::loadFileBytes(model, file);
    float f[6];
    for (std::int32_t lod = 0; lod <= model.numLODs(); ++lod) {
        model.getBoundingBox(f[0], f[1], f[2], f[3], f[4], f[5], lod);
        model.showModel(lod + 1, -1);
        model.showModel(lod + 1, 0.5f);
    }
    QString name, format;
    std::int32_t w, h;
    bool loaded;
    for (std::int32_t i = 0; i < model.nTextures(); ++i)
        model.getTexInfo(i, name, format, w, h, loaded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orvix::sfModel model;
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 4;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (mode == 3) {
        buildAndUse(model, rest);
        return 0;
    }
    if (mode == 0) {
        orvix::detail::sfModelAccess::loadFileBytes(model, rest);
        return 0;
    }
    std::vector<std::uint8_t> payload = headerWordUtf16();
    for (const std::uint8_t b : rest) {
        payload.push_back(b);
        if (mode == 2) payload.push_back(0);
    }
    compileAndCheck(std::move(payload));
    return 0;
}
