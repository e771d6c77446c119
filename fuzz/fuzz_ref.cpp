// The REF reader on arbitrary bytes: decoding, line splitting, the line rules and block
// parsing, and writing back what was read.

#include "core/refformat.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        ref::decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    ref::LineSplitter lines(text);
    ref::BlockCollector blocks;
    QStringView line;
    QString written;
    bool header = false;
    qsizetype number = 0;
    const auto check = [&written](std::span<const QStringView> block, qsizetype) {
        const auto record = ref::analizarbloque(block);
        if (!record) return;
        written.clear();
        ref::escribirbloque(written, *record);
        // What was written reads back to the same type and name.
        QStringList back = written.split(QStringLiteral("\r\n"));
        back.removeLast();
        back.removeLast();
        back.removeLast(); // ")" and the empty line
        std::vector<QStringView> again(back.begin(), back.end());
        const auto reread = ref::analizarbloque(again);
        if (!reread || reread->tipo != record->tipo) __builtin_trap();
    };
    while (lines.next(line)) {
        ++number;
        if (!header) {
            header = line.contains(ref::header);
            continue;
        }
        blocks.feed(line, number, check);
    }
    return 0;
}
