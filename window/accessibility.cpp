#include "accessibility.h"

#include "window/day_cell.h"
#include "window/status_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace toriv {

namespace {

// The status line as assistive technology meets it: its text, and the
// double-click as an action of the name AT-SPI clients look for.
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(StatusLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {click_action()}; }
    QString localizedActionDescription(const QString &action) const override
    {
        return action == click_action() ? QStringLiteral("今日の月を表示し、ウィンドウの位置を保存します")
                                        : QAccessibleWidget::localizedActionDescription(action);
    }
    void doAction(const QString &action) override
    {
        if (action == click_action())
            static_cast<StatusLabel *>(widget())->activate();
    }

private:
    static QString click_action() { return QStringLiteral("click"); }
};

// A day cell as assistive technology meets it: a text whose name is the
// cell's full date, worked out only when asked.
class DayCellAccessible : public QAccessibleWidget {
public:
    explicit DayCellAccessible(DayCell *cell) : QAccessibleWidget(cell, QAccessible::StaticText) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const DayCell *>(widget())->spoken_name();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessible_for(const QString &class_name, QObject *object)
{
    // A window, not a bare client area, so that a screen reader says its title.
    if (class_name == QLatin1String("toriv::toriv"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (class_name == QLatin1String("QFrame") && object->objectName() == QLatin1String("Frame1") &&
        object->parent() && object->parent()->inherits("toriv::toriv"))
        // The grid: a group, named for the shown month by the window; a
        // plain frame would pass for a window.
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    if (class_name == QLatin1String("toriv::DayCell"))
        return new DayCellAccessible(static_cast<DayCell *>(object));
    if (class_name == QLatin1String("toriv::StatusLabel"))
        return new StatusLineAccessible(static_cast<StatusLabel *>(object));
    return nullptr;
}

} // namespace

void install_accessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessible_for);
        return true;
    }();
    (void)installed;
}

} // namespace toriv
