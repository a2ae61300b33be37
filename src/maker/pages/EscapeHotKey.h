// The Escape hot key of the full-screen Flash and movie previews: while the
// preview is up, Escape belongs to it even when another window of the program
// has the focus (a window shortcut plus a keyboard grab; the grab is what the
// desktop offers in place of a system-wide hot key). When the grab is refused
// the preview still opens and closes by its own controls, and the shortcut
// still works while it has the focus.
#pragma once

#include <QObject>
#include <QString>

class QShortcut;
class QWidget;

namespace maker {

class TEscapeHotKey : public QObject
{
    Q_OBJECT
public:
    // name identifies the hot key ("MyHotKey", "MyHotKey1"); window is the preview.
    TEscapeHotKey(const QString &name, QWidget *window);
    ~TEscapeHotKey() override;

    QString Name() const { return m_name; }
    // Takes the keyboard while the window is shown; released on hide and on destruction.
    void Register();
    void Unregister();
    bool Registered() const { return m_registered; }

Q_SIGNALS:
    // The hot key was pressed.
    void HotKey();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_name;
    QWidget *m_window;
    QShortcut *m_shortcut;
    bool m_registered = false;
};

} // namespace maker
