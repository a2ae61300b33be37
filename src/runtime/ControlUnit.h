// TFrmControl: the saver's settings window. It rebuilds, from the settings-
// window description in the unpacked project, the dialog the author designed:
// size, colour, title, icon and frame, start position, the optional random
// wandering over the screen, and every element. Buttons close the window or
// show their message, link labels open their address, and closing the window
// ends the program.
#pragma once

#include "SettingsDescription.h"
#include "SettingsFrameArt.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class TKrFullPicture;
class TkrImgBtn;

namespace vespra {

class TFrmControl;

// TMoviePictureTextThread: moves the settings window one step at a time. The
// steps run on the user-interface thread (every step touches the window), so
// a timer there is all the "worker" needs: it fires, runs MoveStep, and waits
// 100, 50 or 200 ms by the window's speed.
class TMoviePictureTextThread : public QObject
{
    Q_OBJECT
public:
    // Directions of travel.
    enum { DirUp, DirLeft, DirDown, DirRight, DirUpLeft, DirUpRight, DirDownLeft, DirDownRight };
    static constexpr int DirectionCount = 8;

    TMoviePictureTextThread(TFrmControl *form, int speed);

    // The pause between two steps for a "NoteMain_ComAni" value; values
    // outside the list move at the standard pace.
    static int IntervalForSpeed(int speed);

    void Start();
    // Stops after the step that is running, if any; never waits.
    void Terminate();
    bool Terminated() const { return m_terminated; }
    int Interval() const { return m_timer.interval(); }

    int Direction = DirUp; // current direction

private:
    void step();

    QPointer<TFrmControl> m_form;
    QTimer m_timer;
    bool m_terminated = false;
};

class TFrmControl : public QWidget
{
    Q_OBJECT
public:
    // Size and place of the window before the description is applied.
    static constexpr int InitialWidth = 344;
    static constexpr int InitialHeight = 266;
    static constexpr int InitialLeft = 321;
    static constexpr int InitialTop = 101;
    static constexpr int TitleHeight = SettingsFrameArt::TitleHeight;
    static constexpr int BorderWidth = SettingsFrameArt::BorderWidth;
    static constexpr int MoveStepPixels = 2;

    // Reads WorkDir + "config.dat".
    explicit TFrmControl(QWidget *parent = nullptr);
    // Reads the given project file.
    explicit TFrmControl(const QString &configPath, QWidget *parent = nullptr);
    ~TFrmControl() override;

    // Frame and content area.
    TKrFullPicture *PnlTop = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label35 = nullptr;
    QLabel *Label36 = nullptr;
    TkrImgBtn *Ttl_BtnExit = nullptr;
    TKrFullPicture *KrPicLeft = nullptr;
    TKrFullPicture *KrPicRight = nullptr;
    TKrFullPicture *PnlBottom = nullptr;
    TKrFullPicture *PnlMain = nullptr;

    // Shows or hides the title bar and the three borders; hidden, the
    // content area fills the window.
    void ShowFrame(bool show);
    bool FrameShown() const { return m_frameShown; }

    QString DescriptionPath() const { return m_path; }
    int Speed() const { return m_speed; }
    bool MoverStarted() const { return m_mover != nullptr; }
    TMoviePictureTextThread *Mover() const { return m_mover; }

    // One step of the wandering (what the mover runs).
    void MoveStep();
    // Where a new direction comes from when the window meets an edge: a
    // uniform draw from 0 to 7 unless a source is set (tests).
    void setDirectionSource(std::function<int()> source) { m_directionSource = std::move(source); }
    // The screen the window wanders on.
    QRect ScreenRect() const;

    // Click of a "Button" element: re-reads its section and closes the window
    // or shows the message.
    void ButtonClick(QWidget *button);

    // The elements in creation order, and by element name.
    const QList<QWidget *> &Elements() const { return m_elements; }
    QWidget *Element(const QString &name) const { return m_byName.value(name); }
    // The elements of one kind, in creation order.
    QList<QWidget *> ElementsOfKind(description::ElementKind kind) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createFrame();
    void layoutFrame();
    void BuildWindow(const QString &path);
    void applyWindow(const description::WindowDescription &window);
    void placeWindow(const QString &startPosition);
    void createElement(const description::Element &element);
    void createSkinPic(const description::Element &element, const description::SkinPicElement &e);
    void createPicture(const description::Element &element, const description::PictureElement &e);
    void createStaticText(const description::Element &element, const description::StaticTextElement &e);
    void createAniText(const description::Element &element, const description::AniTextElement &e);
    void createUrlText(const description::Element &element, const description::UrlTextElement &e);
    void createBevel(const description::Element &element, const description::BevelElement &e);
    void createShape(const description::Element &element, const description::ShapeElement &e);
    void createButton(const description::Element &element, const description::ButtonElement &e);
    void addElement(const description::Element &element, QWidget *widget);
    void restack();
    // The window's font as a font text value, the base of the elements' fonts.
    ShareFontUnit::Font windowFont() const;

    QString m_path;
    int m_speed = 0;
    bool m_frameShown = true;
    TMoviePictureTextThread *m_mover = nullptr;
    std::function<int()> m_directionSource;
    QList<QWidget *> m_elements;
    QList<description::ElementKind> m_kinds; // kind of each entry of m_elements
    QHash<QString, QWidget *> m_byName;
};

} // namespace vespra
