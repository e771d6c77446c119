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
VertexBufferPtr fullQuad(Device& device, D3DCOLOR color) {
    const ColorVertex quad[4] = {{-1, -1, 0.5f, color, 0, 1},
                                 {-1, 1, 0.5f, color, 0, 0},
                                 {1, -1, 0.5f, color, 1, 1},
                                 {1, 1, 0.5f, color, 1, 0}};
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
