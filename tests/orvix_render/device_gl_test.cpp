// The device drawn offscreen under Mesa: state blocks and what they replay.
#include "orvix/Device.h"

#include <gtest/gtest.h>

using namespace orvix;

namespace {

struct ColorVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// A quad covering the whole target in clip space, wound the way Direct3D keeps it.
VertexBufferPtr fullQuad(Device& device, D3DCOLOR color, float z = 0.5f) {
    const ColorVertex quad[4] = {{-1, -1, z, color, 0, 1},
                                 {-1, 1, z, color, 0, 0},
                                 {1, -1, z, color, 1, 1},
                                 {1, 1, z, color, 1, 0}};
    VertexBufferPtr vb;
    EXPECT_EQ(
        device.CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, vb),
        D3D_OK);
    vb->SetData(0, sizeof quad, quad);
    return vb;
}

QRgb centre(Device& device) {
    const QImage img = device.readBackBuffer();
    return img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF;
}

} // namespace

TEST(DeviceStateBlocks, RecordingCapturesWithoutApplyingAndApplyReplays) {
    auto device = Device::createOffscreen(64, 48);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->mode(), Device::Mode::Offscreen);
    auto red = fullQuad(*device, 0xFFFF0000u);
    auto green = fullQuad(*device, 0xFF00FF00u);

    DWORD redBlock = 0, greenBlock = 0;
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetVertexShader(0x142);
    device->SetStreamSource(0, red, sizeof(ColorVertex));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    ASSERT_EQ(device->EndStateBlock(redBlock), D3D_OK);
    device->BeginStateBlock();
    device->SetStreamSource(0, green, sizeof(ColorVertex));
    device->EndStateBlock(greenBlock);

    // Nothing recorded reached the device.
    DWORD lighting = 0, fvf = 1;
    device->GetRenderState(D3DRS_LIGHTING, lighting);
    device->GetVertexShader(fvf);
    EXPECT_EQ(lighting, 1u);
    EXPECT_EQ(fvf, 0u);

    auto frame = [&](std::initializer_list<DWORD> blocks) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
        device->BeginScene();
        for (DWORD b : blocks)
            EXPECT_EQ(device->ApplyStateBlock(b), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->EndScene();
        return centre(*device);
    };
    EXPECT_EQ(frame({redBlock}), 0xFF0000u);
    EXPECT_EQ(frame({redBlock, greenBlock}), 0x00FF00u);
    // The green block holds only the stream; the red one puts its own back.
    EXPECT_EQ(frame({greenBlock, redBlock}), 0xFF0000u);

    EXPECT_EQ(device->DeleteStateBlock(greenBlock), D3D_OK);
    EXPECT_EQ(device->ApplyStateBlock(greenBlock), D3DERR_INVALIDCALL);

    // A reset forgets the blocks and returns the states to their defaults.
    D3DPRESENT_PARAMETERS params = device->presentParameters();
    ASSERT_EQ(device->Reset(params), D3D_OK);
    EXPECT_EQ(device->ApplyStateBlock(redBlock), D3DERR_INVALIDCALL);
    device->GetRenderState(D3DRS_LIGHTING, lighting);
    EXPECT_EQ(lighting, 1u);
}

// The device sends GL only what changed since the last draw. Clears and deleted buffers
// change GL behind the render states' back: the next draw must still get what it asks for.
TEST(DeviceStateChanges, DrawsAfterClearsAndDeletionsGetTheirOwnStates) {
    auto device = Device::createOffscreen(64, 48);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->mode(), Device::Mode::Offscreen);
    Device& d = *device;
    d.SetRenderState(D3DRS_LIGHTING, 0);
    d.SetVertexShader(0x142);
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    const auto near = fullQuad(d, 0xFFFF0000u, 0.2f), far = fullQuad(d, 0xFF00FF00u, 0.8f);
    auto drawQuad = [&](const VertexBufferPtr& quad) {
        d.SetStreamSource(0, quad, sizeof(ColorVertex));
        EXPECT_EQ(d.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    };
    auto clearBlue = [&] {
        d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    };

    // A clear writes depth whatever ZWRITEENABLE says; the near quad drawn after it still
    // must not, so the far one shows.
    d.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    drawQuad(near);
    clearBlue();
    drawQuad(near);
    d.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    drawQuad(far);
    EXPECT_EQ(centre(d), 0x00FF00u) << "depth written with ZWRITEENABLE off";

    // Likewise for colour: with COLORWRITEENABLE 0 nothing is drawn, before a clear or after.
    d.SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    drawQuad(near);
    clearBlue();
    drawQuad(near);
    EXPECT_EQ(centre(d), 0x0000FFu) << "colour written with COLORWRITEENABLE 0";
    d.SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

    // A buffer's GL name goes back when the buffer dies and may come back for the next one;
    // the new buffer is still the one drawn.
    for (const D3DCOLOR colour : {0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u}) {
        clearBlue();
        drawQuad(fullQuad(d, colour)); // the quad dies when the next one takes its place
        EXPECT_EQ(centre(d), colour & 0xFFFFFF);
    }
}
