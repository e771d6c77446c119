// The preview: selecting an object draws its shape in the viewport, found in the route's
// shapes folder whatever the letter case; a shape that cannot be read draws nothing and
// leaves the detail panel alone.

#include "support.h"
#include "ui/camposobjeto.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <orvix/sfCanvas.h>

namespace kestrin::test {
namespace {

// Pixels of the frame that are not the viewport's grey background.
int drawnPixels(principal& w) {
    const auto& device = w.sfCanvas1->d3dd();
    if (!device) return -1;
    QImage frame = device->readFrontBuffer();
    if (frame.isNull()) frame = device->readBackBuffer();
    frame = frame.convertToFormat(QImage::Format_RGB32);
    int drawn = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            drawn += frame.pixel(x, y) != qRgb(192, 192, 192);
    return drawn;
}

using Preview = EditorTest;

TEST_F(Preview, SelectionDrawsTheShapeAndAMissingOneDrawsNothing) {
    const QString shape = QStringLiteral(KESTRIN_REALDATA "/shapes/NR_Emb_a1t10mStrt.s");
    if (!QFile::exists(shape)) GTEST_SKIP() << "no real data";
    const QString route = QFileInfo(ref).path();
    ASSERT_TRUE(QDir().mkpath(route + "/SHAPES"));
    ASSERT_TRUE(QFile::copy(shape, route + "/SHAPES/nr_emb_a1t10mstrt.s"));
    writeRef(ref, {row("Static", "NR_Emb_a1t10mStrt.s", "Terraplenes"),
                   row("Static", "missing.s", "Casas")});
    openThroughMenu(ref);

    clickRow(*window, QStringLiteral("NR_Emb_a1t10mStrt.s"));
    EXPECT_GT(drawnPixels(*window), 100);
    if (const QString shots = qEnvironmentVariable("KESTRIN_SHOTS"); !shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/preview.png"));

    clickRow(*window, QStringLiteral("missing.s"));
    EXPECT_EQ(drawnPixels(*window), 0);
    EXPECT_EQ(window->Frame4->archivo->text(), u"missing.s");
    EXPECT_EQ(window->Frame4->clase->currentText(), u"Casas");
}

} // namespace
} // namespace kestrin::test
