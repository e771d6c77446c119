#pragma once

// "Viewport 3D Options": the control's rendering switches and fog, for the user to change.
// Apply writes them to the control, OK applies and closes, Cancel closes (an earlier Apply
// stays in force). Switches the hardware cannot honour are shown but cannot be changed.

#include "orvix/export.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstddef>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace orvix {

class sfCanvas;

class ORVIX_API frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    sfCanvas* sf() const { return sf_; }
    // The control the dialog edits: its values are shown at once, the hardware's limits
    // taken into account, and the dialog is centred on the screen.
    void setSf(sfCanvas* canvas);

    // The check boxes by index: 0 "Show Frame Rate", 1 "Triple Buffer", 2 "Anti-Alias",
    // 3 "Anisotropic Filtering", 4 "Save Screenshots as JPG", 5 "Sky".
    QCheckBox* chk(int index) const { return chk_.at(std::size_t(index)); }

    // cmdApply.
    void apply();

protected:
    // txtPC takes only digits, backspace, tab and delete.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fogChanged(int index);

    QPointer<sfCanvas> sf_;
    std::array<QCheckBox*, 6> chk_{};
    QLineEdit* txtPC_ = nullptr;
    QComboBox* cmbFog_ = nullptr;
};

} // namespace orvix
