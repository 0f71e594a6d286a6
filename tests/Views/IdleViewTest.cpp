#include "Views/IdleView.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Support/SessionFixture.h"

namespace corvellan::test {

using namespace Qt::StringLiterals;

namespace {

TEST(IdleViewTest, lastCallNeverRollsMinutesIntoHours) {
    EXPECT_EQ(IdleView::lastCall({.durationSecs = 123, .meddic = {true, true, true, false, true, false}}),
              u"Last call: 2m 3s, 4/6"_s);
    EXPECT_EQ(IdleView::lastCall({.durationSecs = 59}), u"Last call: 0m 59s, 0/6"_s);
    EXPECT_EQ(IdleView::lastCall({.durationSecs = 3725}), u"Last call: 62m 5s, 0/6"_s);
}

TEST(IdleViewTest, theServerIsNamedByItsAddress) {
    EXPECT_EQ(IdleView::server(u"ws://127.0.0.1:3001/ws"_s, true), u"Local server, 127.0.0.1:3001"_s);
    EXPECT_EQ(IdleView::server(u"wss://coach.corvellan.example/ws"_s, false), u"Server: coach.corvellan.example"_s);
    EXPECT_EQ(IdleView::server(u"not an address"_s, false), u"Server: not an address"_s);
}

TEST(IdleViewTest, aServersNameNeverShowsAPasswordInItsAddress) {
    EXPECT_EQ(IdleView::server(u"wss://me:secret@coach.test/ws"_s, false), u"Server: coach.test"_s);
}

TEST(IdleViewTest, noCallYetMeansNoLineAboutOne) {
    SessionFixture fixture;
    IdleView view{fixture.session()};
    EXPECT_EQ(view.lastCallText(), QString{});
    EXPECT_EQ(view.errorMessage(), QString{});
    EXPECT_EQ(view.statusText(), u"Ready"_s);
}

TEST(IdleViewTest, startCoachingStartsASessionWithDefaults) {
    SessionFixture fixture;
    IdleView view{fixture.session()};

    view.startCoaching();
    settle();

    EXPECT_TRUE(fixture.session().isSessionActive());
    EXPECT_FALSE(fixture.session().currentCompany());
}

TEST(IdleViewTest, aStartOnItsWayToTheServerIsNotStartedAgain) {
    SessionFixture fixture;
    IdleView view{fixture.session()};
    QSignalSpy changes{&view, &IdleView::statusTextChanged};
    fixture.ws->connectGate.close();

    view.startCoaching();
    settle();
    EXPECT_EQ(view.statusText(), u"Connecting..."_s);
    EXPECT_FALSE(view.canStart());
    EXPECT_GT(changes.count(), 0);
    view.startCoaching();
    settle();

    EXPECT_EQ(fixture.ws->urls.size(), 1U);
}

TEST(IdleViewTest, onlyTheWayFromConnectingToTheSessionForbidsAStart) {
    SessionFixture fixture;
    IdleView view{fixture.session()};
    for (const auto& status : {u"Connecting..."_s, u"Connected"_s, u"Waiting for session..."_s}) {
        fixture.session().setStatusText(status);
        EXPECT_FALSE(view.canStart()) << qPrintable(status);
    }
    for (const auto& status : {u"Ready"_s, u"Authenticating..."_s, u"Re-authenticating..."_s, u"Session ended"_s}) {
        fixture.session().setStatusText(status);
        EXPECT_TRUE(view.canStart()) << qPrintable(status);
    }
}

TEST(IdleViewTest, aSignInThatHangsMayBeStartedAnew) {
    SessionFixture fixture;
    fixture.session().setServerURL(u"wss://coach.test/ws"_s);
    fixture.auth->loginGate.close();
    IdleView view{fixture.session()};

    view.startCoaching();
    settle();
    EXPECT_EQ(view.statusText(), u"Authenticating..."_s);
    view.startCoaching();
    settle();

    EXPECT_EQ(std::ranges::count(fixture.log, "auth.login"), 2);
}

TEST(IdleViewTest, aStartThatFailedMayBeRepeated) {
    SessionFixture fixture;
    fixture.ws->connectError = TransportError{u"Connection refused"_s};
    IdleView view{fixture.session()};

    view.startCoaching();
    settle();

    EXPECT_EQ(view.errorMessage(), u"Connection refused"_s);
    EXPECT_TRUE(view.canStart());
}

}  // namespace

}  // namespace corvellan::test
