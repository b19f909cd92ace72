// A push button drawn flat in its own back colour with a raised bevel,
// whatever style the desktop uses; focused, it is ringed in black.
#pragma once

#include <QColor>
#include <QPushButton>

namespace toriv {

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    ColourButton(const QString &text, QColor back, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor back_;
};

} // namespace toriv
