"""What a screen reader finds in the window, through AT-SPI.

The window shows 9 May 2009, the Saturday of the Spanish Grand Prix. The
check finds the window, reads the month buttons, the boxes, today's cell, a
leading cell (and the sessions their descriptions name) and the status
line, presses the next-month button through its action, steps back into February (whose cells keep March's captions, so
only the window's own announcements tell of the new dates), and runs the
status line's action, which returns to May and writes the position file.

Run by atspi_test.sh with Debian's /usr/bin/python3, which has pyatspi.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

position_file = sys.argv[1]
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")
        return False
    return True


def pump(seconds):
    """Lets events from the window arrive."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def find_window():
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "toriv" and app.childCount > 0:
                return app[0]
        time.sleep(0.1)
    sys.exit("no application named toriv on the accessibility bus")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def by_name(window, name):
    for node in walk(window):
        if node.name == name:
            return node
    return None


def named_with(window, role, description):
    for node in walk(window):
        if node.getRole() == role and node.description == description:
            return node
    return None


def do(node, action_name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if action_name not in names:
        sys.exit(f"{node.name!r} offers {names}, not {action_name!r}")
    action.doAction(names.index(action_name))


def press(button, month_box, month):
    """A button's press is animated: its click comes a moment later."""
    do(button, "Press")
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and text_of(month_box) != month:
        pump(0.02)
    check(f"month box after pressing {button.name}", text_of(month_box), month)


def text_of(node):
    return node.queryText().getText(0, -1)


def say(node):
    """One line as a screen reader would speak it: role, name, description."""
    parts = [node.getRoleName(), node.name]
    if node.description:
        parts.append(node.description)
    return " | ".join(parts)


window = find_window()
# Listening only once the window is on the bus: it learns of listeners from
# the registry's signals.
renamed = []
pyatspi.Registry.registerEventListener(
    lambda event: renamed.append(event.source), "object:property-change:accessible-name")
print("window:", say(window))
check("window name", window.name, "Ｆ１ トリヴ ２００９")
# Roles by their constants: the names differ between releases ("push
# button" on Debian 12, "button" on Debian 13).
check("window role", window.getRole(), pyatspi.ROLE_FRAME)

previous = by_name(window, "前の月")
following = by_name(window, "次の月")
if previous is None or following is None:
    sys.exit("the month buttons are not named")
print("button:", say(previous))
print("button:", say(following))
check("previous button role", previous.getRole(), pyatspi.ROLE_PUSH_BUTTON)

year_box = by_name(window, "表示中の年")
month_box = by_name(window, "表示中の月")
print("box:", say(year_box), "|", text_of(year_box))
print("box:", say(month_box), "|", text_of(month_box))
check("year box", text_of(year_box), "2009")
check("month box", text_of(month_box), "5")

today = by_name(window, "2009年5月9日 土曜日、今日、予選")
leading = by_name(window, "2009年4月26日 日曜日、前の月、決勝")
print("today's cell:", say(today) if today else None)
print("leading cell:", say(leading) if leading else None)
check("today's cell found", today is not None, True)
check("leading cell found", leading is not None, True)
# The day's sessions as the cells' descriptions: a built-in weekend's day
# names its session alone.
check("today's description", today.description if today else None, "予選")
check("race day's description", leading.description if leading else None, "決勝")
plain_day = by_name(window, "2009年5月4日 月曜日")
check("plain day's description", plain_day.description if plain_day else None, "")

status = named_with(window, today.getRole() if today else pyatspi.ROLE_LABEL,
                    "今日がレースウィークエンドなら、その日の予定。ダブルクリックで今月に戻り、ウィンドウの位置を保存します")
if status is None:
    sys.exit("no status line")
print("status line:", say(status))
status_action = status.queryAction()
for i in range(status_action.nActions):
    print("  action:", status_action.getName(i), "|", status_action.getDescription(i))
check("status line", status.name, "今日は予選です。")
grid = today.parent if today else None
print("grid:", say(grid) if grid else None)
check("grid", (grid.getRole(), grid.name) if grid else None, (pyatspi.ROLE_PANEL, "2009年5月"))

pump(0.5)  # the window learns that someone listens
press(following, month_box, "6")
check("June 13th", by_name(window, "2009年6月13日 土曜日") is not None, True)

for month in ("5", "4", "3"):
    press(previous, month_box, month)
pump(0.3)
renamed.clear()
press(previous, month_box, "2")  # February: cells 0..27 keep March's captions
deadline = time.monotonic() + 5
while time.monotonic() < deadline and "2009年2月28日 土曜日" not in [node.name for node in renamed]:
    pump(0.05)
announced = [node.name for node in renamed]
check("February 28th announced", "2009年2月28日 土曜日" in announced, True)
check("the grid's new month announced", "2009年2月" in announced, True)
check("February 28th read", by_name(window, "2009年2月28日 土曜日") is not None, True)

do(status, "click")
check("month after the status line's action", text_of(month_box), "5")
check("today again", by_name(window, "2009年5月9日 土曜日、今日、予選") is not None, True)
try:
    with open(position_file, "rb") as f:
        lines = f.read().split(b"\r\n")
    check("position file", len(lines) == 3 and lines[2] == b"" and all(x.strip() for x in lines[:2]), True)
except OSError as e:
    failures.append(f"position file: {e}")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
