#pragma once

// Making the windows' controls: each named as the window calls it and placed where it stands.

#include <QLatin1StringView>
#include <QPushButton>
#include <QRect>
#include <QWidget>

namespace kestrin {

template <typename W> W* control(QWidget* parent, const char* name, QRect where) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1StringView(name));
    w->setGeometry(where);
    return w;
}

// A button that acts only when pressed itself: Enter in a field does not press it.
inline QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect where) {
    auto* b = control<QPushButton>(parent, name, where);
    b->setText(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace kestrin
