// The control's own windows driven through their widgets: the options dialog with its
// capability checks and key filter, the about box with its way to the system information
// program, and the gesture that opens it. The control runs without GL here.
#include "orvix/frmAbout.h"
#include "orvix/frmOptions.h"
#include "orvix/orvix.h"
#include "orvix/sfCanvas.h"
#include "orvix/sfParticle.h"
#include "orvix/test_hooks.h"
#include "scripted_desktop.h"
#include "touch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <type_traits>

using namespace orvix;
using test::touch;

namespace {

// Fails the build if sfParticle ever gains data members; the test relies on is_empty, which holds
// only for a class with no non-static data members and no virtual functions.
static_assert(std::is_empty_v<sfParticle>);

// The hardware the canvas answers for.
AdapterInfo& adapterOf(sfCanvas& canvas) {
    // The adapter record is reached by reference through the device the test hooks expose, so a
    // test can change its capabilities before a dialog reads them.
    return test_hooks::adapter(test_hooks::direct3d(canvas));
}

// glAvailable is cleared before Startup so that the start runs without GL; the caller owns the
// canvas through the returned pointer and it dies at the end of the test.
std::unique_ptr<sfCanvas> headlessCanvas() {
    auto canvas = std::make_unique<sfCanvas>();
    canvas->resize(160, 120);
    adapterOf(*canvas).glAvailable = false;
    canvas->Startup();
    canvas->initDefaults();
    return canvas;
}

// The button is looked up by object name anywhere under the dialog; a missing button makes
// ASSERT_NE leave only this helper, though the failure is still recorded against the test.
void click(QWidget& dialog, const char* button) {
    auto* b = dialog.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Runs `action` on the modal window that `open` shows, once it is up; the window's object
// name comes back ("" when none opened).
QString onModal(const std::function<void()>& open, const std::function<void(QWidget&)>& action) {
    QString shown;
    // A zero-interval single-shot timer fires only once an event loop runs, which is the modal
    // dialog's own loop inside open(), so the lambda sees the dialog already shown.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // When nothing modal is up, shown stays empty, and that is how a caller learns no window
        // opened.
        if (!modal) return;
        shown = modal->objectName();
        action(*modal);
        // Rejecting ends the modal loop so that open() can return; a dialog the action already
        // closed is left alone, and the cast assumes the modal is a QDialog.
        if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
    });
    timer.start(0);
    open();
    timer.stop();
    return shown;
}

} // namespace

// ---- options --------------------------------------------------------------------------

TEST(OptionsDialog, ShowsTheControlAppliesOnApplyAndOkAndCancelKeepsWhatWasApplied) {
    auto canvas = headlessCanvas();
    // Distinct, known values so each field of the dialog can be matched to the canvas member it
    // shows.
    canvas->fogFactor = 0.25f;
    canvas->showFPS = true;
    canvas->AntiAlias = true;
    canvas->sky = true;
    canvas->setFog(eFog::Linear);

    frmOptions dialog;
    dialog.setSf(canvas.get());
    EXPECT_EQ(dialog.windowTitle(), u"Viewport 3D Options");
    auto* txtPC = dialog.findChild<QLineEdit*>(QStringLiteral("txtPC"));
    auto* cmbFog = dialog.findChild<QComboBox*>(QStringLiteral("cmbFog"));
    ASSERT_TRUE(txtPC && cmbFog);
    // A fogFactor of 0.25 shows as "25", so the box holds the density times 100.
    EXPECT_EQ(txtPC->text(), u"25");
    EXPECT_TRUE(txtPC->isEnabled());
    // Index 1 is Linear fog; below, index 2 gives Exponential and index 0 gives None.
    EXPECT_EQ(cmbFog->currentIndex(), 1);
    // Ticks follow what was set above: box 0 is showFPS, box 2 is AntiAlias and box 5 is sky,
    // while 1, 3 and 4 start off.
    const bool shown[] = {true, false, true, false, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dialog.chk(i)->isChecked(), shown[i]) << i;

    // Apply writes every switch and sets the fog up on the device.
    txtPC->setText(QStringLiteral("40"));
    dialog.chk(0)->setChecked(false);
    dialog.chk(3)->setChecked(true);
    dialog.chk(4)->setChecked(true);
    cmbFog->setCurrentIndex(2);
    click(dialog, "cmdApply");
    // "40" in the box is divided by 100 to give 0.40.
    EXPECT_FLOAT_EQ(canvas->fogFactor, 0.40f);
    EXPECT_FALSE(canvas->showFPS);
    EXPECT_TRUE(canvas->anisotropicFilter && canvas->AntiAlias && canvas->sky &&
                canvas->screenshotSaveAsJpg);
    EXPECT_FALSE(canvas->tripleBuffer);
    EXPECT_EQ(canvas->fog(), eFog::Exponential);
    // The render state is read back from the device to prove that Apply reached the device, not
    // only the canvas field.
    DWORD fogOn = 0;
    canvas->d3dd()->GetRenderState(D3DRS_FOGENABLE, fogOn);
    EXPECT_EQ(fogOn, 1u);

    // Cancel leaves the control as the last Apply left it.
    dialog.chk(5)->setChecked(false);
    cmbFog->setCurrentIndex(0);
    // Picking index 0 disables the density box at once, before any button is pressed.
    EXPECT_FALSE(txtPC->isEnabled()); // no fog, no density
    click(dialog, "cmdCancel");
    // Cancel rejects the dialog; sky and fog still hold what Apply wrote, not the unticked box or
    // index 0.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(canvas->sky);
    EXPECT_EQ(canvas->fog(), eFog::Exponential);

    // OK applies and closes.
    frmOptions again;
    // A second dialog reads the canvas afresh, so its box shows the 40 that the earlier Apply
    // stored.
    again.setSf(canvas.get());
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("txtPC"))->text(), u"40");
    again.chk(5)->setChecked(false);
    again.findChild<QComboBox*>(QStringLiteral("cmbFog"))->setCurrentIndex(0);
    click(again, "cmdOK");
    // OK both applies and accepts, so sky goes off and the device's fog render state drops back to
    // 0.
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_FALSE(canvas->sky);
    EXPECT_EQ(canvas->fog(), eFog::None);
    canvas->d3dd()->GetRenderState(D3DRS_FOGENABLE, fogOn);
    EXPECT_EQ(fogOn, 0u);
}

TEST(OptionsDialog, DensityBoxTakesDigitsOnlyAndApplyKeepsTheDensityItCannotRead) {
    auto canvas = headlessCanvas();
    canvas->setFog(eFog::Linear);
    frmOptions dialog;
    dialog.setSf(canvas.get());
    auto* txtPC = dialog.findChild<QLineEdit*>(QStringLiteral("txtPC"));
    txtPC->clear();
    // Letters, '.', '-' and spaces are dropped as they are typed, so "1a2.-3 x" leaves "123";
    // editing keys still work afterwards.
    QTest::keyClicks(txtPC, QStringLiteral("1a2.-3 x"));
    EXPECT_EQ(txtPC->text(), u"123");
    QTest::keyClick(txtPC, Qt::Key_Backspace);
    EXPECT_EQ(txtPC->text(), u"12");
    QTest::keyClick(txtPC, Qt::Key_Home);
    QTest::keyClick(txtPC, Qt::Key_Delete);
    EXPECT_EQ(txtPC->text(), u"2");

    // Apply keeps the old density for empty text and for 99999 but takes 32767, giving 327.67, and
    // 0, giving 0.
    struct Row {
        const char* text;
        float fogFactor;
    } rows[] = {{"", 0.08f}, {"99999", 0.08f}, {"32767", 327.67f}, {"0", 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Resetting before each row means a kept value is known to be 0.08 rather than what the
        // previous row left.
        canvas->fogFactor = 0.08f;
        txtPC->setText(QLatin1String(row.text));
        // apply() is called directly, without the button, so only the conversion is under test.
        dialog.apply();
        EXPECT_FLOAT_EQ(canvas->fogFactor, row.fogFactor);
    }
}

TEST(OptionsDialog, SwitchesTheHardwareLacksAreDisabledButShowTheStoredValue) {
    struct Row {
        bool anisotropy, multiSample;
    } rows[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.anisotropy << row.multiSample);
        auto canvas = headlessCanvas();
        AdapterInfo& adapter = adapterOf(*canvas);
        // Clearing this bit in the adapter's raster caps is what makes the hardware lack
        // anisotropy.
        if (!row.anisotropy) adapter.caps.RasterCaps &= ~DWORD(D3DPRASTERCAPS_ANISOTROPY);
        adapter.multiSample2 = row.multiSample;
        // Both stored switches are on, so each box must show a tick even when the hardware
        // disables it.
        canvas->anisotropicFilter = true;
        canvas->AntiAlias = true;
        frmOptions dialog;
        dialog.setSf(canvas.get());
        EXPECT_EQ(dialog.chk(3)->isEnabled(), row.anisotropy);
        EXPECT_EQ(dialog.chk(2)->isEnabled(), row.multiSample);
        EXPECT_TRUE(dialog.chk(3)->isChecked());
        EXPECT_TRUE(dialog.chk(2)->isChecked());
    }
}

TEST(OptionsDialog, ShowOptionsOpensAFreshModalDialogCentredOnTheScreen) {
    auto canvas = headlessCanvas();
    QRect at;
    frmOptions* seen = nullptr;
    // showOptions runs its dialog modally, so the checks have to run inside onModal while that
    // dialog is open.
    const QString shown = onModal([&] { canvas->showOptions(); },
                                  [&](QWidget& modal) {
                                      seen = qobject_cast<frmOptions*>(&modal);
                                      at = modal.geometry();
                                      if (seen) {
                                          // The dialog must be bound to the very canvas that
                                          // opened it.
                                          EXPECT_EQ(seen->sf(), canvas.get());
                                      }
                                  });
    EXPECT_EQ(shown, u"frmOptions");
    ASSERT_NE(seen, nullptr);
    // The dialog's centre must lie within 2 pixels of the centre of the screen the canvas is on.
    const QRect screen = canvas->screen()->geometry();
    EXPECT_NEAR(at.center().x(), screen.center().x(), 2);
    EXPECT_NEAR(at.center().y(), screen.center().y(), 2);
}

// ---- about box ------------------------------------------------------------------------

TEST(AboutBox, NamesTheControlItsVersionAndItsThanks) {
    frmAbout box;
    EXPECT_EQ(box.windowTitle(), u"About sfCanvas OCX");
    auto text = [&](const char* name) {
        auto* l = box.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QString();
    };
    // Only the first line of the title label is fixed; whatever follows the line end is not
    // checked.
    EXPECT_TRUE(text("lblTitle").startsWith(u"sfCanvas Control\n"));
    // The label is "Version " followed by version(), which must be three dot-separated numbers
    // such as 1.2.3.
    EXPECT_EQ(text("lblVersion"), QStringLiteral("Version ") + QLatin1String(orvix::version()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)"))
                    .match(QLatin1String(orvix::version()))
                    .hasMatch());
    // Exactly four lines: a heading, then three lines of which only the endings are checked.
    const QStringList thanks = text("lblThanks").split(u'\n');
    ASSERT_EQ(thanks.size(), 4);
    EXPECT_EQ(thanks[0], u"My thanks to:");
    EXPECT_TRUE(thanks[1].endsWith(u" for the zlib/vb library"));
    EXPECT_TRUE(thanks[2].endsWith(u" for MSTS Compression Info"));
    EXPECT_TRUE(thanks[3].endsWith(u" for ACE File format help"));
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
              u"&System Info...");
    // OK accepts the about box.
    click(box, "cmdOK");
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(AboutBox, SystemInfoStartsThePrefixsProgramThroughWineOrSaysItIsUnavailable) {
    // The test main points WINEPREFIX into the run's temporary home, so this suite rebuilds the
    // prefix freely.
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    const QString tools = prefix + QStringLiteral("/drive_c/windows/system32");
    // Two registry layouts: a PATH value naming the program file, and a value under the 32-bit
    // view naming only its folder.
    const QByteArray header = "WINE REGISTRY Version 2\n\n";
    const QByteArray byPath = "[Software\\\\Microsoft\\\\Shared Tools\\\\MSINFO] 1\n"
                              "\"PATH\"=\"C:\\\\windows\\\\system32\\\\MSInfo32.exe\"\n";
    // A 32-bit installer's key, naming only the folder.
    const QByteArray byFolder =
        "[Software\\\\Wow6432Node\\\\Microsoft\\\\Shared Tools Location] 1\n"
        "\"MSINFO\"=\"C:\\\\windows\\\\system32\"\n";
    const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");
    // started says that exactly one start must be recorded; otherwise exactly one message must be
    // shown instead.
    struct Row {
        const char* what;
        QByteArray registry;
        bool programThere;
        QString wine;
        bool startSucceeds;
        bool started;
    } rows[] = {
        {"PATH value", byPath, true, QStringLiteral("/usr/bin/wine"), true, true},
        {"folder value", byFolder, true, QStringLiteral("/usr/bin/wine"), true, true},
        {"folder without the program", byFolder, false, QStringLiteral("/usr/bin/wine"), true,
         false},
        {"no wine", byPath, true, QString(), true, false},
        {"start fails", byPath, true, QStringLiteral("/usr/bin/wine"), false, false},
        {"no registry entry", QByteArray(), true, QStringLiteral("/usr/bin/wine"), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row begins from an empty prefix holding only system.reg and, if the row asks for
        // it, the program file.
        QDir(prefix).removeRecursively();
        touch(prefix + QStringLiteral("/system.reg"), header + row.registry);
        if (row.programThere) touch(tools + QStringLiteral("/msinfo32.exe"));
        // Each row gets a new desktop that records starts and messages, answers the wine lookup
        // with row.wine (empty meaning not found) and returns row.startSucceeds from the start.
        auto desktop = std::make_shared<test::ScriptedDesktop>();
        desktop->wine = row.wine;
        desktop->startSucceeds = row.startSucceeds;
        frmAbout box;
        box.setDesktop(desktop);
        click(box, "cmdSysInfo");
        if (row.started) {
            ASSERT_EQ(desktop->starts.size(), 1u);
            // Both registry layouts lead to the same start: the wine program with the program's
            // Unix path, spelled as on disk, as its one argument.
            EXPECT_EQ(desktop->starts[0],
                      (test::ScriptedDesktop::Start{row.wine, {tools + "/msinfo32.exe"}}));
            EXPECT_TRUE(desktop->messages.empty());
        } else {
            // A missing program, no wine, a failed start and a missing entry all end in the same
            // single message, titled with libraryTitle().
            EXPECT_EQ(desktop->messages,
                      (std::vector<test::ScriptedDesktop::Message>{{libraryTitle(), unavailable}}));
        }
    }
    // Removing the prefix stops later tests from seeing this system.reg.
    QDir(prefix).removeRecursively();
}

TEST(AboutBox, CtrlAltRightClickOpensItInsteadOfMouseDown) {
    sfCanvas canvas;
    canvas.resize(100, 80);
    // The spy counts MouseDown emissions, so it shows whether the press reached the ordinary
    // handler.
    QSignalSpy down(&canvas, &sfCanvas::MouseDown);
    const QString shown = onModal(
        [&] {
            QTest::mousePress(&canvas, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier,
                              {10, 20});
        },
        [](QWidget&) {});
    // Ctrl+Alt with a right press opens frmAbout modally and does not emit MouseDown.
    EXPECT_EQ(shown, u"frmAbout");
    EXPECT_EQ(down.count(), 0);
    // With Shift too it is an ordinary press.
    const QString none = onModal(
        [&] {
            QTest::mousePress(&canvas, Qt::RightButton,
                              Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, {5, 6});
        },
        [](QWidget&) {});
    // No modal opens, so onModal returns an empty name, and the press emits MouseDown once.
    EXPECT_EQ(none, u"");
    EXPECT_EQ(down.count(), 1);
}
