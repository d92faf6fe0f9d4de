#pragma once

#include "elements/BaseClass.h"
#include "platform/ScrollBox.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

// The four controls of a settings block, all placed on the given parent:
// a frame, an inner panel, a title panel and a scroll box that holds the
// block's items. Fixed panels that must look like style-sheet blocks are
// built from them as well.
struct BlockControls {
    QFrame *frame = nullptr;
    QFrame *innerPanel = nullptr;
    QLabel *titlePanel = nullptr;
    ScrollBox *scrollBox = nullptr;
};
BlockControls MakeBlockControls(QWidget *parent, int left, int top, int width, int height);

// Gives a block's body (the client of its scroll box) its colour and the
// legible grey of disabled captions, which the items placed on it inherit.
void PaintBlockBody(QWidget *body);

// Gives the control and the controls in it, disabled, that legible grey in
// place of the style's faint one, which is hardly darker than the window:
// for captions that read as disabled, and for values shown but not edited.
void ShowDisabledLegibly(QWidget *control);

// A titled group of items on a page: a frame, an inner panel, a title panel
// and a scroll box that holds the items, all placed on the page's scroll
// box.
class Block : public BaseClass {
public:
    Block(QWidget *owner, QWidget *parent, int left, int top, int width, int height);
    ~Block() override;

    void SetCaption(const std::string &text) override;
    std::string GetCaption() override;

    // Sets the block's height: frame h, inner panel h - 10, scroll box h - 50.
    void SetHeight(int height);
    // Adds the amount to the heights of the frame, the inner panel and the
    // scroll box; the title panel keeps its height.
    void Grow(int amount);
    // Doubles the block so that it spans both columns of its page; each
    // control keeps its margin to the frame.
    void Widen();

    int GetHeight() const { return height; }
    int GetTop() const;
    int GetLeft() const;

    // The parent of the block's items is its client.
    ScrollBox *GetScrollBox() const { return scrollBox; }
    QFrame *GetFrame() const { return frame; }
    QFrame *GetInnerPanel() const { return innerPanel; }
    QLabel *GetTitlePanel() const { return titlePanel; }

private:
    QWidget *owner = nullptr;
    QPointer<QFrame> frame;
    QPointer<QFrame> innerPanel;
    QPointer<QLabel> titlePanel;
    QPointer<ScrollBox> scrollBox;
    int height = 0;
};
