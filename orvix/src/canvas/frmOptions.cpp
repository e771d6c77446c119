/*
 * The options dialog for an sfCanvas: six check boxes, a percent box for fog density and a fog
 * mode list. setSf loads the canvas's settings into the controls and disables options the first
 * adapter cannot do; apply writes every control back into the canvas and sets up its fog again. OK
 * applies and closes, Apply applies and stays open, and Cancel closes without applying anything
 * more. An event filter on the percent box lets only digits and editing keys through, and the box
 * is enabled only while a fog mode other than "No Fog" is selected.
 */
#include "orvix/frmOptions.h"

#include "orvix/sfCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <limits>

namespace orvix {

namespace {

// The order here must match the captions array in the constructor, since each value is both a
// caption index and a chk_ index.
enum Check { ShowFrameRate, TripleBuffer, AntiAlias, Anisotropic, JpegScreenshots, Sky };

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

frmOptions::frmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Viewport 3D Options"));

    const char* captions[] = {"Show Frame Rate",       "Triple Buffer",           "Anti-Alias",
                              "Anisotropic Filtering", "Save Screenshots as JPG", "Sky"};
    // captions must have at least as many entries as chk_ has boxes.
    for (std::size_t i = 0; i < chk_.size(); ++i) {
        chk_[i] = new QCheckBox(QLatin1String(captions[i]), this);
        // Every box has the same object name; the "Index" property holds its Check value to tell
        // them apart.
        chk_[i]->setObjectName(QStringLiteral("chk"));
        chk_[i]->setProperty("Index", int(i));
    }

    auto* display = new QGroupBox(QStringLiteral("Display Options"), this);
    txtPC_ = new QLineEdit(QStringLiteral("8"), display);
    txtPC_->setObjectName(QStringLiteral("txtPC"));
    // Five digits allow up to 99999, more than apply accepts; apply ignores anything above 32767.
    txtPC_->setMaxLength(5);
    // Wide enough for five zeros plus a margin for the frame.
    txtPC_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    txtPC_->installEventFilter(this);
    // With input methods off, every character arrives as a key press that the event filter can
    // check.
    txtPC_->setAttribute(Qt::WA_InputMethodEnabled, false); // typed keys only
    auto* percent = new QHBoxLayout;
    percent->addWidget(txtPC_);
    percent->addWidget(new QLabel(QStringLiteral("%"), display));
    percent->addStretch();
    auto* displayLayout = new QVBoxLayout(display);
    displayLayout->addWidget(chk_[JpegScreenshots]);
    displayLayout->addLayout(percent);

    auto* fullScreen = new QGroupBox(QStringLiteral("Full Screen Mode"), this);
    auto* fullScreenLayout = new QVBoxLayout(fullScreen);
    fullScreenLayout->addWidget(chk_[AntiAlias]);
    fullScreenLayout->addWidget(chk_[TripleBuffer]);

    cmbFog_ = new QComboBox(this);
    cmbFog_->setObjectName(QStringLiteral("cmbFog"));
    cmbFog_->addItems({QStringLiteral("No Fog"), QStringLiteral("Linear Fog"),
                       QStringLiteral("Exponential Fog")});
    // The fog choice enables or disables the percent box, since density means nothing without fog.
    connect(cmbFog_, &QComboBox::currentIndexChanged, this, &frmOptions::fogChanged);

    auto* cmdApply = button(QStringLiteral("Apply"), "cmdApply", this);
    auto* cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel", this);
    auto* cmdOK = button(QStringLiteral("OK"), "cmdOK", this);
    cmdOK->setDefault(true);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::apply);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(display);
    layout->addWidget(fullScreen);
    layout->addWidget(chk_[Anisotropic]);
    layout->addWidget(chk_[Sky]);
    layout->addWidget(chk_[ShowFrameRate]);
    layout->addWidget(cmbFog_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Index 0 ("No Fog") is selected at this point, so the percent box starts disabled.
    fogChanged(cmbFog_->currentIndex());
}

void frmOptions::setSf(sfCanvas* canvas) {
    sf_ = canvas;
    if (!canvas) return;
    // A fog factor of 0.08 shows as "8"; a factor such as 0.125 shows as "12.5", which apply
    // cannot read as a whole number and so leaves the density as it was.
    txtPC_->setText(QString::number(double(canvas->fogFactor * 100.0f), 'g', 7));
    chk_[ShowFrameRate]->setChecked(canvas->showFPS);
    chk_[TripleBuffer]->setChecked(canvas->tripleBuffer);

    const Direct3D& d3d = canvas->d3d();
    D3DCAPS8 caps;
    // The anisotropic box is disabled when the first adapter's hardware device lacks anisotropy,
    // but it still shows the canvas's setting.
    const bool anisotropy = d3d.GetDeviceCaps(0, D3DDEVTYPE_HAL, caps) == D3D_OK &&
                            (caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY);
    chk_[Anisotropic]->setEnabled(anisotropy);
    chk_[Anisotropic]->setChecked(canvas->anisotropicFilter);

    D3DDISPLAYMODE mode;
    // Multisampling is checked against the desktop's current display format, the format a full
    // screen device would use.
    d3d.GetAdapterDisplayMode(0, mode);
    const bool multiSample = d3d.CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, mode.Format, false,
                                                            D3DMULTISAMPLE_2_SAMPLES) == D3D_OK;
    chk_[AntiAlias]->setEnabled(multiSample);
    chk_[AntiAlias]->setChecked(canvas->AntiAlias);

    // The list's index is the eFog value, No Fog, Linear Fog, Exponential Fog in that order, and
    // apply casts it back the same way.
    cmbFog_->setCurrentIndex(int(canvas->fog()));
    fogChanged(cmbFog_->currentIndex());
    chk_[Sky]->setChecked(canvas->sky);
    chk_[JpegScreenshots]->setChecked(canvas->screenshotSaveAsJpg);

    // Centred on the screen the control is on.
    adjustSize();
    // A canvas without a screen yet falls back to the primary screen; with neither, the dialog
    // stays where it is.
    const QScreen* screen = canvas->screen() ? canvas->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void frmOptions::apply() {
    if (!sf_) return;
    sfCanvas& sf = *sf_;
    // The key filter lets only digits in; an empty box, or a number too large for the
    // box's 16-bit whole number, leaves the fog density as it was.
    bool isNumber = false;
    const int percent = txtPC_->text().toInt(&isNumber);
    // For example, "40000" is above 32767 and is ignored, while "25" gives a fog factor of 0.25.
    if (isNumber && percent <= std::numeric_limits<std::int16_t>::max())
        sf.fogFactor = float(percent) / 100.0f;
    sf.showFPS = chk_[ShowFrameRate]->isChecked();
    sf.tripleBuffer = chk_[TripleBuffer]->isChecked();
    sf.anisotropicFilter = chk_[Anisotropic]->isChecked();
    sf.AntiAlias = chk_[AntiAlias]->isChecked();
    // setFog stores the new mode; SetupPixelFog then applies it together with the new factor to
    // the device.
    sf.setFog(eFog(cmbFog_->currentIndex()));
    sf.sky = chk_[Sky]->isChecked();
    sf.screenshotSaveAsJpg = chk_[JpegScreenshots]->isChecked();
    sf.SetupPixelFog(sf.fog(), sf.fogFactor);
}

void frmOptions::fogChanged(int index) {
    // Only index 0, "No Fog", disables the box.
    txtPC_->setEnabled(index > 0);
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPC_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that type nothing (arrows, Home, End) move the cursor; Enter and Escape
        // belong to the dialog's buttons.
        const int code = key->key();
        if (key->text().isEmpty() || code == Qt::Key_Return || code == Qt::Key_Enter ||
            code == Qt::Key_Escape)
            return false;
        const char16_t c = key->text().at(0).unicode();
        // Backspace (8), Tab (9) and Delete (127) still arrive as text characters and are let
        // through so the box can be edited.
        const bool allowed = (c >= u'0' && c <= u'9') || c == 8 || c == 9 || c == 127;
        // Returning true swallows the key, so letters, signs and decimal points never reach the
        // box.
        return !allowed;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvix
