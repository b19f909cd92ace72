/*
 * Reports a double-click as doubleClicked, the signal activate() also emits.
 */
#include "status_label.h"

#include <QMouseEvent>

namespace toriv {

void StatusLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit doubleClicked();
}

} // namespace toriv
