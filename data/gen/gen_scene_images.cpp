// Makes the scene's installation images: sky.jpg, a sky seen from below (zenith at the
// centre, the horizon at half the width from it) with soft clouds, and sun.dds, a round sun
// whose alpha falls off into a glow, with its mip levels.
//
//   gen_scene_images OUTPUT_FOLDER

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Smooth value noise on a fixed lattice, summed over octaves; the same every run.
float lattice(int x, int y) {
    // The lattice value depends only on x and y, so every run makes the same images.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // It keeps the low 16 bits of the mixed hash, which gives a value between 0 and 1 inclusive.
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Blends the four lattice corners around the point, easing each fraction with f²(3 − 2f). For x =
// 2.25, xi = 2, fx = 0.25 and sx = 0.0625 × 2.5 = 0.15625. At whole numbers the result equals the
// lattice value there.
float smoothNoise(float x, float y) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const float fx = x - float(xi), fy = y - float(yi);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = lattice(xi, yi), b = lattice(xi + 1, yi);
    const float c = lattice(xi, yi + 1), d = lattice(xi + 1, yi + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Five octaves, each at half the amplitude and twice the frequency of the one before. Since each
// noise value lies between 0 and 1, the sum lies between 0 and 0.96875.
float clouds(float x, float y) {
    float sum = 0, amplitude = 0.5f, frequency = 1;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * smoothNoise(x * frequency, y * frequency);
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum;
}

QImage sky(int size) {
    QImage img(size, size, QImage::Format_RGB32);
    const QColor zenith(38, 92, 188), horizon(186, 212, 238);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The +0.5 samples each pixel's centre. For size 512, pixel 256 gives u ≈ 0.00098, and
            // the corners reach r ≈ 1.41, which the clamp holds at 1.
            const float u = (float(x) + 0.5f) / float(size) - 0.5f;
            const float v = (float(y) + 0.5f) / float(size) - 0.5f;
            const float r = std::min(1.0f, std::sqrt(u * u + v * v) * 2.0f); // 1 at the horizon
            // The 1.6 power keeps the zenith blue over more of the disc before it fades to the
            // horizon colour.
            const float t = std::pow(r, 1.6f);
            float red = float(zenith.red()) + (float(horizon.red()) - float(zenith.red())) * t;
            float green =
                float(zenith.green()) + (float(horizon.green()) - float(zenith.green())) * t;
            float blue = float(zenith.blue()) + (float(horizon.blue()) - float(zenith.blue())) * t;
            // Clouds thin out toward the horizon and have soft edges.
            const float n = clouds(u * 9.0f + 17.0f, v * 9.0f + 5.0f);
            // Noise below 0.52 gives no cloud, and 0.70 or more gives full cover. At the horizon
            // (r = 1) the cover is cut to 0.4 of that.
            float cover = std::clamp((n - 0.52f) / 0.18f, 0.0f, 1.0f) * (1.0f - 0.6f * r);
            cover = cover * cover * (3 - 2 * cover);
            // Denser noise makes brighter cloud, between 0.86 and 1 of white. Even full cover
            // moves a pixel only 90% of the way there.
            const float shade = 0.86f + 0.14f * std::clamp((n - 0.5f) * 3.0f, 0.0f, 1.0f);
            red += (255 * shade - red) * cover * 0.9f;
            green += (255 * shade - green) * cover * 0.9f;
            blue += (255 * shade - blue) * cover * 0.9f;
            img.setPixel(x, y, qRgb(int(red), int(green), int(blue)));
        }
    return img;
}

QImage sun(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size) * 2 - 1;
            const float v = (float(y) + 0.5f) / float(size) * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            float alpha;
            // The disc out to r = 0.32 is opaque. The glow then falls to 0 at r = 1. For example,
            // r = 0.66 gives 0.5^2.2 × 0.85 ≈ 0.185, so alpha ≈ 47.
            if (r < 0.32f)
                alpha = 1.0f;
            else if (r < 1.0f)
                alpha = std::pow(1.0f - (r - 0.32f) / 0.68f, 2.2f) * 0.85f;
            else
                alpha = 0.0f;
            // The colour whitens toward the centre. At r = 0.16, core = 0.5, so the pixel is (255,
            // 245, 220), while anything from 0.32 out is (255, 236, 190).
            const float core = std::clamp(1.0f - r / 0.32f, 0.0f, 1.0f);
            img.setPixel(x, y,
                         qRgba(255, int(236 + 19 * core), int(190 + 60 * core),
                               int(std::lround(alpha * 255))));
        }
    return img;
}

// Writes the value low byte first, whatever the host's byte order.
void put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// An uncompressed 32-bit DDS with the whole mip chain.
bool writeDds(const QImage& top, const QString& path) {
    std::vector<QImage> levels{top};
    // Each level is half the last, down to one pixel wide. A 64-pixel sun gives seven levels: 64,
    // 32, 16, 8, 4, 2 and 1.
    while (levels.back().width() > 1)
        levels.push_back(
            levels.back()
                .scaled(levels.back().size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32));
    std::vector<char> out;
    put32(out, 0x20534444); // "DDS "
    put32(out, 124);
    put32(out,
          0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x20000); // caps, height, width, pitch, format, mips
    put32(out, std::uint32_t(top.height()));
    put32(out, std::uint32_t(top.width()));
    // The pitch is that of the top level only: four bytes per pixel times its width.
    put32(out, std::uint32_t(top.width() * 4));
    put32(out, 0);
    // The level count written here is the number of images appended below.
    put32(out, std::uint32_t(levels.size()));
    for (int i = 0; i < 11; ++i)
        put32(out, 0);
    put32(out, 32);
    put32(out, 0x41); // RGB with alpha
    put32(out, 0);
    put32(out, 32);
    put32(out, 0x00FF0000);
    put32(out, 0x0000FF00);
    put32(out, 0x000000FF);
    put32(out, 0xFF000000);
    put32(out, 0x1000 | 0x400000 | 0x8); // texture, mipmap, complex
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    // Levels follow one another from largest to smallest, with rows from the top. Each pixel goes
    // out as its QRgb word, 0xAARRGGBB, written low byte first.
    for (const QImage& level : levels)
        for (int y = 0; y < level.height(); ++y)
            for (int x = 0; x < level.width(); ++x)
                put32(out, level.pixel(x, y));
    QFile file(path);
    // It succeeds only if the whole buffer is written.
    return file.open(QIODevice::WriteOnly) &&
           file.write(out.data(), qint64(out.size())) == qint64(out.size());
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_scene_images OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The sky is saved as JPEG at quality 88. A failed save ends the program with 1 and no
    // message, and the sun is then not made.
    if (!sky(512).save(folder + QStringLiteral("/sky.jpg"), "JPG", 88)) return 1;
    if (!writeDds(sun(64), folder + QStringLiteral("/sun.dds"))) return 1;
    return 0;
}
