// Memory that expanding a compressed shape costs, next to the size its payload really expands
// to, for size fields that tell the truth, say "unknown" or lie. Every allocation of the
// process is counted while the file's bytes are unpacked (and, for the record, while the
// whole file is read with sfModel::readFile). Goal: the expansion's peak stays within twice
// the true expanded size plus a fixed 8 MiB, whatever the size field says; and its time
// within 1.5x of the floor, a one-shot zlib `uncompress` into a buffer of the exact size.

#include "shape/container.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <orvix/sfModel.h>
#include <random>
#include <span>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// Bytes currently held through operator new, and the highest value reached since it was last
// reset.
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> peak{0};

void* allocate(std::size_t n) {
    // Asks for at least one byte, so new of size zero still returns a distinct pointer. The usable
    // size is counted, which may exceed n.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const std::int64_t now = inUse += static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t seen = peak.load();
    // Raises peak only while now is higher. A failed exchange reloads seen, so concurrent
    // allocations never lower it.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    // Subtracts the usable size of the same pointer, so each allocation's count is returned
    // exactly. Direct malloc calls bypass both counters.
    inUse -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

// Replacing the global operators routes every new and delete expression in the program through the
// counters.
void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// The sized forms are routed too, so no deallocation skips release.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;
// 8 << 20 is 8,388,608 bytes, the fixed part of the peak goal.
constexpr std::int64_t kFixedBound = 8 << 20;

// Shape-like text: numbers in blocks, as compressed shapes hold them once expanded.
QByteArray plainPayload(std::size_t size) {
    // The fixed seed makes the payload the same on every run and for every size field.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> digit(0, 9999);
    std::string text = "JINX0s1t______\r\n";
    while (text.size() < size)
        text += "\tpoint ( " + std::to_string(digit(rng)) + "." + std::to_string(digit(rng)) +
                " 0 " + std::to_string(digit(rng)) + " )\r\n";
    // Cuts the last line short so the payload is exactly size bytes.
    text.resize(size);
    return QByteArray::fromStdString(text);
}

QByteArray compressedFile(const QByteArray& plain, std::uint32_t sizeField) {
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    QByteArray packed(static_cast<qsizetype>(length), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef*>(packed.data()), &length,
             reinterpret_cast<const Bytef*>(plain.constData()), static_cast<uLong>(plain.size()));
    // Trims the buffer from compressBound's upper limit to the bytes compress actually wrote.
    packed.resize(static_cast<qsizetype>(length));
    // Builds an 8-byte tag, the size field in little-endian order and four '@', then the zlib
    // stream. oneShotSeconds skips these 16 bytes. For example, 0x01000000 becomes 00 00 00 01.
    QByteArray file("SIMISA@F", 8);
    for (int i = 0; i < 4; ++i)
        file.append(char((sizeField >> (8 * i)) & 0xFF));
    file.append("@@@@", 4);
    return file + packed;
}

struct Measure {
    std::int32_t code;
    std::int64_t peakBytes;
    double seconds;
};

// The best of five runs of `read`, which fills `data`.
template <typename Read> Measure measure(Read read) {
    Measure best{0, 0, 1e9};
    for (int run = 0; run < 5; ++run) {
        std::vector<std::uint8_t> data;
        const std::int64_t before = inUse.load();
        // Resetting peak to the bytes in use makes peak - before the growth during this read
        // alone.
        peak = before;
        const auto start = Clock::now();
        const std::int32_t code = read(data);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Keeps the largest peak and the smallest time over five runs. The code comes from the
        // last run.
        best = {code, std::max(best.peakBytes, peak.load() - before),
                std::min(best.seconds, seconds)};
    }
    return best;
}

double oneShotSeconds(const QByteArray& file, std::size_t trueSize) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        // The exact-size output buffer is allocated inside the timing.
        std::vector<std::uint8_t> out(trueSize);
        uLongf length = static_cast<uLongf>(trueSize);
        uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(file.constData()) + 16,
                   static_cast<uLong>(file.size() - 16));
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shape.s"));
    bool allWithin = true;
    // Runs 1 MiB and 24 MiB payloads, each with all three size fields: six cases.
    for (const std::size_t trueSize : {std::size_t{1} << 20, std::size_t{24} << 20}) {
        const QByteArray plain = plainPayload(trueSize);
        struct Field {
            const char* name;
            std::uint32_t value;
        };
        const Field fields[] = {{"true size", static_cast<std::uint32_t>(trueSize)},
                                {"\"unknown\" (@@@@)", 0x40404040u},
                                {"0xFFFFFFFF", 0xFFFFFFFFu}};
        for (const Field& field : fields) {
            const QByteArray file = compressedFile(plain, field.value);
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) return 1;
            out.close();
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                         static_cast<std::size_t>(file.size()));
            const Measure m = measure([&](std::vector<std::uint8_t>& data) {
                return orvix::shape::unpackContainer(bytes, data);
            });
            const Measure whole = measure([&](std::vector<std::uint8_t>& data) {
                orvix::sfModel model;
                return model.readFile(path, data);
            });
            const double floor = oneShotSeconds(file, trueSize);
            // For example, 24 MiB gives a bound of 48 MiB + 8 MiB = 56 MiB.
            const bool within = m.peakBytes <= 2 * std::int64_t(trueSize) + kFixedBound;
            allWithin = allWithin && within;
            std::printf("%4.0f MiB payload, %.2f MiB compressed, size field %-17s: code %d, peak "
                        "%.1f MiB = %.2f x true size (goal <= 2 x + 8 MiB: %s); %.1f ms, floor "
                        "%.1f ms, ratio %.2f (goal <= 1.5); whole readFile peak %.1f MiB\n",
                        trueSize / kMiB, file.size() / kMiB, field.name, m.code, m.peakBytes / kMiB,
                        double(m.peakBytes) / double(trueSize), within ? "yes" : "NO",
                        m.seconds * 1e3, floor * 1e3, m.seconds / floor, whole.peakBytes / kMiB);
        }
    }
    // Exits with 0 only if all six cases kept their peak within the bound.
    return allWithin ? 0 : 1;
}
