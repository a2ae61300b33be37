/*
 * Checks the message facility through its recorder and its headless answer. A recorder answers
 * every message with its fixed button and keeps each request. A nested recorder takes over while
 * it lives, and the outer one answers again once it is gone. With no recorder in place, a message
 * answers its default button and does not wait for a user.
 */
#include "Messages.h"

#include <QMessageBox>
#include <gtest/gtest.h>

using platform::MessageRecorder;
using platform::MessageRequest;

TEST(Messages, RecorderCapturesAndNestedRecordersRestoreTheOuterOne)
{
    MessageRecorder outer(QMessageBox::Yes);
    MessageRequest request;
    request.caption = QStringLiteral("Information");
    request.text = QStringLiteral("Save?");
    request.icon = platform::MessageIcon::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    {
        // Only this inner recorder sees the call below, so the outer list still holds a single
        // message later.
        MessageRecorder inner(QMessageBox::No);
        EXPECT_EQ(platform::showMessage(request), int(QMessageBox::No));
        EXPECT_EQ(inner.messages().size(), 1u);
    }
    // The inner recorder is gone, so the outer one answers Yes and records this as its first
    // message.
    EXPECT_EQ(platform::showMessage(request), int(QMessageBox::Yes));
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.messages()[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(outer.messages()[0].buttons, int(QMessageBox::Yes | QMessageBox::No));

    // No buttons named means OK.
    outer.clear();
    // Only caption and text are set, so the recorded buttons must come out as OK.
    platform::showMessage(MessageRequest{QStringLiteral("c"), QStringLiteral("t")});
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.messages()[0].buttons, int(QMessageBox::Ok));
}

TEST(Messages, HeadlessWithoutInterceptorAnswersTheDefaultInsteadOfBlocking)
{
    MessageRequest request;
    request.caption = QStringLiteral("Information");
    request.text = QStringLiteral("Overwrite?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    // No default button is set here, and the answer for Yes|No is Yes.
    EXPECT_EQ(platform::showMessage(request), int(QMessageBox::Yes));
    request.defaultButton = QMessageBox::No;
    EXPECT_EQ(platform::showMessage(request), int(QMessageBox::No));
}
