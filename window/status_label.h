// The status line: a label that answers a double-click, and nothing else.
// Assistive technology reaches the same through the label's one action.
#pragma once

#include <QLabel>

namespace toriv {

class StatusLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the double-click does, for the accessible action.
    void activate() { emit doubleClicked(); }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace toriv
