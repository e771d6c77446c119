#pragma once

// The main window's status bar: panel 1 the open REF file (wide), panel 2 its line count,
// panel 3 the object count (narrow and equal).

#include <QStatusBar>
#include <array>

class QLabel;

namespace kestrin {

class BarraEstado : public QStatusBar {
    Q_OBJECT
public:
    explicit BarraEstado(QWidget* parent);
    // Panels count from 1.
    QString panel(int index) const;
    void setPanel(int index, const QString& text);

private:
    std::array<QLabel*, 3> panels_{};
};

} // namespace kestrin
