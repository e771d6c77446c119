#pragma once

// "About sfCanvas OCX": the control's name, authors, version and thanks, and a way to the
// system information program.

#include "orvix/desktop.h"
#include "orvix/export.h"

#include <QDialog>
#include <memory>

namespace orvix {

class ORVIX_API frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    // Where "&System Info..." starts programs and says when it cannot (the real desktop
    // unless set).
    void setDesktop(std::shared_ptr<Desktop> desktop);

private:
    // "&System Info...": the system information program named by the Wine prefix's
    // registry, started through `wine`; without both, a message says it is unavailable.
    void startSysInfo();

    std::shared_ptr<Desktop> desktop_;
};

} // namespace orvix
