#include "Shell/UpdateFeed.h"

#include <gtest/gtest.h>

#include <array>

namespace corvellan::test {

namespace {

using namespace Qt::StringLiterals;

struct UrlCase {
    const char16_t* coach;
    const char16_t* feed;  // Empty where there is none.
};

class FeedUrls : public testing::TestWithParam<UrlCase> {};

struct BodyCase {
    QByteArray body;
    QString version;
};

class FeedBodies : public testing::TestWithParam<BodyCase> {};

struct VersionCase {
    QString running;
    QString feed;
    bool isUpdate;
};

class FeedVersions : public testing::TestWithParam<VersionCase> {};

}  // namespace

TEST_P(FeedUrls, areOnTheCoachsHost) {
    const auto url = updatefeed::url(QString::fromUtf16(GetParam().coach));
    EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString{}, QString::fromUtf16(GetParam().feed));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FeedUrls,
    testing::Values(UrlCase{u"wss://coach.example/ws", u"https://coach.example/appcast.xml"},
                    UrlCase{u"ws://127.0.0.2:3001/ws", u"http://127.0.0.2:3001/appcast.xml"},
                    UrlCase{u"wss://coach.example:8443/v2/ws?a=b#c", u"https://coach.example:8443/appcast.xml"},
                    UrlCase{u"WSS://Coach.Example", u"https://coach.example/appcast.xml"},
                    UrlCase{u"ws://[::1]:3001/ws", u"http://[::1]:3001/appcast.xml"},
                    UrlCase{u"wss://user:secret@coach.example/ws", u"https://coach.example/appcast.xml"},
                    UrlCase{u"wss://m\u00FCller.example/ws", u"https://xn--mller-kva.example/appcast.xml"},
                    // The host holds what looks like another scheme and path.
                    UrlCase{u"wss://ws.wss.example/ws", u"https://ws.wss.example/appcast.xml"}, UrlCase{u"", u""},
                    UrlCase{u"ws:///ws", u""}, UrlCase{u"https://coach.example/ws", u""},
                    UrlCase{u"coach.example", u""}, UrlCase{u"wss://coach.example:70000/ws", u""},
                    UrlCase{u"wss://co ach.example/ws", u""}, UrlCase{u"file:///etc/passwd", u""}));

TEST_P(FeedBodies, announceTheFirstVersionInThem) {
    EXPECT_EQ(updatefeed::shortVersionString(GetParam().body), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FeedBodies,
    testing::Values(BodyCase{R"(<enclosure sparkle:shortVersionString="2.1.0" length="5"/>)", u"2.1.0"_s},
                    // Only the first entry counts, whatever stands in the second.
                    BodyCase{R"(a sparkle:shortVersionString="1.0" b sparkle:shortVersionString="9.0" c)", u"1.0"_s},
                    BodyCase{R"(sparkle:shortVersionString="" sparkle:shortVersionString="9.0")", u""_s},
                    // No XML parsing: a comment is as good as an entry.
                    BodyCase{R"(<!-- sparkle:shortVersionString="3.0" -->)", u"3.0"_s},
                    BodyCase{"sparkle:shortVersionString=\"4\n&amp; more\"", u"4\n&amp; more"_s},
                    BodyCase{"sparkle:shortVersionString=\"1.0 \xCE\xB2\"", u"1.0 \u03B2"_s},
                    BodyCase{"\xEF\xBB\xBFsparkle:shortVersionString=\"1.0\"", u"1.0"_s},
                    BodyCase{QByteArray{"\0sparkle:shortVersionString=\"1\0.2\"", 35}, u"1\0.2"_s}, BodyCase{"", u""_s},
                    BodyCase{"<html>Not Found</html>", u""_s},
                    // The closing quote is missing.
                    BodyCase{"sparkle:shortVersionString=\"2.0", u""_s},
                    BodyCase{"sparkle:shortVersionString=\"", u""_s},
                    BodyCase{"sparkle:shortVersionString='2.0'", u""_s},
                    BodyCase{"sparkle:shortVersionString =\"2.0\"", u""_s},
                    BodyCase{"SPARKLE:shortVersionString=\"2.0\"", u""_s},
                    BodyCase{"<sparkle:shortVersionString>2.0</sparkle:shortVersionString>", u""_s},
                    // Not UTF-8, in the version, behind it, and cut within a character.
                    BodyCase{"sparkle:shortVersionString=\"2.\xFF\"", u""_s},
                    BodyCase{"sparkle:shortVersionString=\"2.0\" \xC3(", u""_s},
                    BodyCase{"sparkle:shortVersionString=\"2.0\" \xE2\x82", u""_s}));

TEST_P(FeedVersions, areComparedAsText) {
    EXPECT_EQ(updatefeed::isUpdate(GetParam().running, GetParam().feed), GetParam().isUpdate)
        << GetParam().running.toStdString() << " and " << GetParam().feed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, FeedVersions,
    testing::Values(VersionCase{u"1.0"_s, u"1.1"_s, true}, VersionCase{u"1.1"_s, u"1.0"_s, false},
                    VersionCase{u"1.0"_s, u"1.0"_s, false}, VersionCase{u"10.0"_s, u"2.0"_s, true},
                    VersionCase{u"1.10"_s, u"1.9"_s, true}, VersionCase{u"1.9"_s, u"1.10"_s, false},
                    VersionCase{u"1.0"_s, u"1.0.1"_s, true}, VersionCase{u"1.0"_s, u"1.0 "_s, true},
                    VersionCase{u""_s, u"0.1"_s, true},
                    // A feed without a version raises nothing.
                    VersionCase{u"1.0"_s, u""_s, false}, VersionCase{u""_s, u""_s, false},
                    VersionCase{u"1.0b"_s, u"1.0B"_s, false},
                    // By code points a smiley comes behind a full-width letter, by 16-bit units before.
                    VersionCase{u"\uFF21"_s, u"\U0001F600"_s, true}, VersionCase{u"\U0001F600"_s, u"\uFF21"_s, false}));

}  // namespace corvellan::test
