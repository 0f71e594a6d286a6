#include "Views/IdleView.h"

#include <gtest/gtest.h>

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

}  // namespace

}  // namespace corvellan::test
