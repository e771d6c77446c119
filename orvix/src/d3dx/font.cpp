/*
 * Draws a string onto the device's back buffer through a textured quad and returns the height Qt
 * measures for it. DrawText rasterises the text with QPainter into an image, uploads it into a
 * managed A8R8G8B8 texture, and keeps the result in a most-recently-used list of up to
 * kCachedStrings entries. The list is keyed by text, colour and clip width, so a repeated string
 * skips the painting and the upload. Each draw saves the render states, stage-0 states, vertex
 * format and stage-0 texture it touches, sets its own, draws, and then puts the saved values back.
 * On a headless device only the measurement is done.
 */
#include "orvix/d3dx.h"

#include <QFontMetrics>
#include <QPainter>
#include <list>

namespace orvix {

namespace {
// Pre-transformed screen vertex whose field order has to match kScreenFvf: position with rhw,
// diffuse colour, one (u, v) pair. Reordering the fields without changing the FVF would misread
// the quad.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// The vertex format handed to SetVertexShader for the text quad: screen-space positions, so the
// world, view and projection transforms of the caller play no part.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// When a new string makes the list one longer than this, the least recently used entry at the back
// is dropped along with its texture reference.
constexpr std::size_t kCachedStrings = 64;
} // namespace

// Rasterised strings, most recently used first.
struct D3DXFont::Cache {
    // One rasterised string: text, colour and clipWidth form the lookup key, texture holds the
    // pixels and size is the image size in pixels.
    struct Entry {
        QString text;
        D3DCOLOR color;
        int clipWidth;
        TexturePtr texture;
        QSize size;
    };
    // Kept in use order: hits are spliced to the front and evictions come from the back.
    std::list<Entry> entries;
};

// device_ is locked on every draw; once the device is gone DrawText returns 0 and draws nothing.
D3DXFont::D3DXFont(std::shared_ptr<Device> device, const QFont& font)
    : device_(device), font_(font), cache_(std::make_unique<Cache>()) {}

// Defined here, where Cache is a complete type, as std::unique_ptr<Cache> requires for its
// deleter.
D3DXFont::~D3DXFont() = default;

int D3DXFont::DrawText(const QString& text, const RECT& rect, DWORD, D3DCOLOR color) {
    auto device = device_.lock();
    if (!device || text.isEmpty()) return 0;
    // At least 1, so an empty or inverted rectangle still gives a valid measuring width and a
    // non-zero cache key. For example, left 10 and right 10 give 1.
    const int clipWidth = std::max(1, int(rect.right - rect.left));
    // Used only to clip the drawn quad. The measurement ignores it.
    const int clipHeight = std::max(1, int(rect.bottom - rect.top));
    const QFontMetrics metrics(font_);
    // A very tall box, so the height of every line is counted. The flags are the same as those
    // given to drawText below, so the painted text fits the measured size.
    const QRect bounds = metrics.boundingRect(
        QRect(0, 0, clipWidth, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, text);
    // Without GL there is nothing to draw on, but the caller still gets the same height it would
    // get in the other modes, so layout does not change.
    if (device->mode() == Device::Mode::Headless) return bounds.height();

    auto& entries = cache_->entries;
    // Linear search, bounded by the cache size.
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Cache::Entry& e) {
        return e.text == text && e.color == color && e.clipWidth == clipWidth;
    });
    if (it == entries.end()) {
        // A measured box of zero width or height still gives a 1x1 image, because CreateTexture
        // rejects zero sides.
        const QSize size = bounds.size().expandedTo(QSize(1, 1));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // Starting transparent leaves alpha only where glyphs are painted, which the blending
        // below relies on.
        image.fill(Qt::transparent);
        {
            // The painter lives only in this block, so painting has finished before the image is
            // converted.
            QPainter p(&image);
            p.setFont(font_);
            // QColor::fromRgba reads the value as 0xAARRGGBB, the same layout as a D3DCOLOR, so
            // the text takes the caller's colour and alpha.
            p.setPen(QColor::fromRgba(color));
            p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                       text);
        }
        // Straight (not premultiplied) alpha, to match the SRCALPHA / INVSRCALPHA blend set below.
        // ARGB32 pixels are 0xAARRGGBB words, like A8R8G8B8 texels.
        image = image.convertToFormat(QImage::Format_ARGB32);
        TexturePtr texture;
        // A single level with no mip chain: the quad is drawn at the image's own size. On failure
        // nothing is cached and 0 is returned.
        if (FAILED(device->CreateTexture(UINT(size.width()), UINT(size.height()), 1, 0,
                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture)))
            return 0;
        // Rows are copied one at a time through constScanLine, so the buffer is packed at width *
        // 4 bytes per row whatever stride the image uses.
        std::vector<std::byte> bytes(std::size_t(size.width()) * size.height() * 4);
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(bytes.data() + std::size_t(y) * size.width() * 4, image.constScanLine(y),
                        std::size_t(size.width()) * 4);
        texture->SetLevelData(0, bytes.data(), bytes.size());
        // A new entry goes to the front as the most recently used.
        entries.push_front({text, color, clipWidth, texture, size});
        // Eviction happens only after the new entry is inserted, so it is never the one removed.
        if (entries.size() > kCachedStrings) entries.pop_back();
    } else {
        // Moves the hit to the front without copying it.
        entries.splice(entries.begin(), entries, it);
    }
    // In both branches the entry for this string is now at the front.
    const Cache::Entry& e = entries.front();

    // The quad is never larger than the image or the rectangle, so text is cut off rather than
    // squeezed. For example, a 200x20 image in a 150-wide rectangle gives w = 150 and u = 0.75,
    // dropping the right quarter of the texture.
    const float w = float(std::min(e.size.width(), clipWidth));
    const float h = float(std::min(e.size.height(), clipHeight));
    // Texture coordinates cover only the visible part of the image, so texels keep a 1:1 size with
    // pixels.
    const float u = w / float(e.size.width()), v = h / float(e.size.height());
    const float x = float(rect.left), y = float(rect.top);
    // Strip order: bottom-left, top-left, bottom-right, top-right, giving two triangles. White
    // diffuse under MODULATE leaves the texture's colour and alpha unchanged, because the caller's
    // colour is already in the texture.
    const ScreenVertex quad[4] = {{x, y + h, 0, 1, 0xFFFFFFFFu, 0, v},
                                  {x, y, 0, 1, 0xFFFFFFFFu, 0, 0},
                                  {x + w, y + h, 0, 1, 0xFFFFFFFFu, u, v},
                                  {x + w, y, 0, 1, 0xFFFFFFFFu, u, 0}};

    // Text must not disturb the caller's states: note them, draw, put them back.
    static constexpr D3DRENDERSTATETYPE kStates[] = {
        D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
        D3DRS_ZENABLE,          D3DRS_LIGHTING, D3DRS_FOGENABLE,
        D3DRS_CULLMODE,         D3DRS_FILLMODE, D3DRS_SPECULARENABLE};
    // Stage-0 states changed below. The same lists drive the save and the restore, so any state
    // newly set for the draw has to be added to them too.
    static constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
        D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,  D3DTSS_ALPHAARG1,
        D3DTSS_ALPHAARG2, D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER};
    // One saved value per listed state, indexed like the lists.
    DWORD saved[std::size(kStates)], savedStage[std::size(kStageStates)], savedFvf;
    for (std::size_t i = 0; i < std::size(kStates); ++i)
        device->GetRenderState(kStates[i], saved[i]);
    for (std::size_t i = 0; i < std::size(kStageStates); ++i)
        device->GetTextureStageState(0, kStageStates[i], savedStage[i]);
    device->GetVertexShader(savedFvf);
    // The caller's stage-0 texture, held here so it can be bound again afterwards.
    const TexturePtr savedTexture = device->GetTexture(0);

    // Blends the glyph edges and transparent background over what is already drawn.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Depth testing, lighting and fog are turned off, so the text is drawn on top with its texture
    // colour unchanged by the scene.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    // No culling, so the winding of the strip cannot hide the quad.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_SPECULARENABLE, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Point filtering, because texels map one to one to pixels; linear filtering would blur the
    // glyphs.
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTexture(0, e.texture);
    device->SetVertexShader(kScreenFvf);
    // Two triangles from the four vertices above.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));

    // Restored in the same order as saved. The caller's texture and vertex format follow.
    for (std::size_t i = 0; i < std::size(kStates); ++i)
        device->SetRenderState(kStates[i], saved[i]);
    for (std::size_t i = 0; i < std::size(kStageStates); ++i)
        device->SetTextureStageState(0, kStageStates[i], savedStage[i]);
    device->SetVertexShader(savedFvf);
    device->SetTexture(0, savedTexture);
    // The measured height, not the clipped drawn height, so callers can lay out lines even when
    // the rectangle cuts the text.
    return bounds.height();
}

} // namespace orvix
