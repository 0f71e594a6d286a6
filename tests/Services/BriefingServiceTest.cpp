#include "Services/BriefingService.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Services/HttpClient.h"
#include "Support/LogCapture.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/ManualClock.h"
#include "Support/TestLoop.h"

namespace corvellan::test {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const auto token = u"abcdefghijklmnopqrstuvwxyz"_s;

class BriefingServiceTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        ASSERT_TRUE(server.listen());
        service = std::make_unique<BriefingService>(http, server.base(), debugLog);
    }

    [[nodiscard]] QByteArray target() const { return server.requests.isEmpty() ? QByteArray{} : lastRequest().target; }
    [[nodiscard]] const LoopbackHttpServer::Request& lastRequest() const { return server.requests.constLast(); }

    /// The lines of the debug log, without their stamps.
    [[nodiscard]] QStringList traces() const {
        QFile file{folder.filePath(u"debug.log"_s)};
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (auto& line : lines)
            line.remove(0, u"2026-03-02 10:00:00 +0000 "_s.size());
        return lines;
    }

    /// The request goes out, nobody answers; what comes of it after `patience`, and that nothing came before.
    template <typename T>
    void expectTimeout(BriefingServiceProtocol::Answer<T> task, std::chrono::seconds patience) {
        std::optional<std::expected<T, Error>> result;
        const auto keep = [](auto asked, auto& kept) -> QCoro::Task<void> { kept.emplace(co_await asked); };
        const auto underWay = keep(std::move(task), result);
        ASSERT_TRUE(spinUntil([this] { return !server.requests.isEmpty(); }));
        settleAfter(clock, patience - 1ms);
        EXPECT_FALSE(result);
        settleAfter(clock, 1ms);
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error().errorDescription(), u"The connection timed out."_s);
    }

    QTemporaryDir folder;
    ManualClock clock;
    DebugLog debugLog{folder.filePath(u"debug.log"_s), clock};
    LoopbackHttpServer server;
    HttpClient http{mainExecutor(), clock};
    std::unique_ptr<BriefingService> service;
};

template <typename T>
QString descriptionOf(const std::expected<T, Error>& answer) {
    return answer ? u"no failure"_s : answer.error().errorDescription();
}

}  // namespace

// MARK: - Requests

TEST_F(BriefingServiceTest, upcomingMeetingsAreAskedForByTheirNumber) {
    server.answer(200, R"({"events":[{"id":"e","summary":"Demo","start":"a","end":"b","attendees":[]}]})");
    const auto meetings = complete(service->fetchUpcoming(token, 5));
    ASSERT_TRUE(meetings) << descriptionOf(meetings).toStdString();
    EXPECT_EQ(meetings->at(0).summary, u"Demo"_s);
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(target(), "/api/briefings/upcoming?max_results=5");
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer abcdefghijklmnopqrstuvwxyz");
}

TEST_F(BriefingServiceTest, aCompanyIsSearchedByAJsonBody) {
    server.answer(200, R"({"matches":[{"source":"crm","id":42,"name":"Acme","confidence":1}]})");
    const auto matches = complete(service->searchCompany(token, u"Müller & \"Söhne\""_s, 3));
    ASSERT_TRUE(matches) << descriptionOf(matches).toStdString();
    EXPECT_EQ(matches->at(0).id.stringValue, u"42"_s);
    EXPECT_EQ(lastRequest().method, "POST");
    EXPECT_EQ(target(), "/api/briefings/resolve");
    EXPECT_EQ(lastRequest().header("Content-Type"), "application/json");
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(QJsonDocument::fromJson(lastRequest().body).object(),
              (QJsonObject{{u"company"_s, u"Müller & \"Söhne\""_s}, {u"limit"_s, 3}}));
}

TEST_F(BriefingServiceTest, whatComesBeyondTheNumberAskedForIsDropped) {
    const QByteArray meeting = R"({"id":"%","summary":"Demo","start":"a","end":"b","attendees":[]})";
    const QByteArray match = R"({"source":"crm","id":%,"name":"Acme","confidence":1})";
    const auto five = [](QByteArray row) {
        QByteArrayList rows;
        for (int i = 1; i <= 5; ++i)
            rows.append(QByteArray{row}.replace('%', QByteArray::number(i)));
        return rows.join(',');
    };
    server.answer(200, R"({"events":[)" + five(meeting) + "]}");
    const auto meetings = complete(service->fetchUpcoming(token, 4));
    ASSERT_TRUE(meetings) << descriptionOf(meetings).toStdString();
    ASSERT_EQ(meetings->size(), 4U);
    EXPECT_EQ(meetings->back().id, u"4"_s);
    server.answer(200, R"({"matches":[)" + five(match) + "]}");
    const auto matches = complete(service->searchCompany(token, u"Acme"_s, 3));
    ASSERT_TRUE(matches) << descriptionOf(matches).toStdString();
    ASSERT_EQ(matches->size(), 3U);
    EXPECT_EQ(matches->back().id.stringValue, u"3"_s);
}

TEST_F(BriefingServiceTest, anEmptySearchIsSentAsItIs) {
    server.answer(200, R"({"matches":[]})");
    EXPECT_EQ(complete(service->searchCompany(token, {}, 3)).value().size(), 0U);
    EXPECT_EQ(QJsonDocument::fromJson(lastRequest().body).object()[u"company"_s], u""_s);
}

TEST_F(BriefingServiceTest, aBriefIsAskedForByWhatIsKnownInItsOrder) {
    server.answer(200, "{}");
    EXPECT_TRUE(complete(service->fetchBrief(token, {u"Acme"_s, -7, u"h-9"_s})));
    EXPECT_EQ(target(), "/api/briefings/brief?company=Acme&customerId=-7&hubspotCompanyId=h-9");
    EXPECT_TRUE(complete(service->fetchBrief(token, {.hubspotId = u"h-9"_s})));
    EXPECT_EQ(target(), "/api/briefings/brief?hubspotCompanyId=h-9");
    EXPECT_TRUE(complete(service->fetchBrief(token, {.company = u""_s})));
    EXPECT_EQ(target(), "/api/briefings/brief?company=");
}

TEST_F(BriefingServiceTest, aBriefOfNothingHasNoQueryAtAll) {
    server.answer(200, "{}");
    EXPECT_TRUE(complete(service->fetchBrief(token, {})));
    EXPECT_EQ(target(), "/api/briefings/brief");
}

TEST_F(BriefingServiceTest, whatWouldMeanSomethingInAQueryIsEncoded) {
    server.answer(200, "{}");
    EXPECT_TRUE(complete(service->fetchBrief(token, {.company = u"A&B + C=D/é?#%"_s})));
    EXPECT_EQ(target(), "/api/briefings/brief?company=A%26B%20%2B%20C%3DD%2F%C3%A9%3F%23%25");
}

TEST_F(BriefingServiceTest, aHandoffIsAskedForAsABriefIs) {
    server.answer(200, R"({"handoffNote":"# Note"})");
    const auto handoff = complete(service->fetchHandoff(token, {u"Acme"_s, 7, std::nullopt}));
    ASSERT_TRUE(handoff) << descriptionOf(handoff).toStdString();
    EXPECT_EQ(handoff->handoffNote, u"# Note"_s);
    EXPECT_EQ(target(), "/api/briefings/handoff?company=Acme&customerId=7");
}

TEST_F(BriefingServiceTest, aTimelineAlwaysHasItsDays) {
    server.answer(200, R"({"entityType":"c","entityId":"7","daysBack":90,"activityTypes":[],"count":0,"timeline":[]})");
    EXPECT_TRUE(complete(service->fetchTimeline(token, std::nullopt, std::nullopt, 90)));
    EXPECT_EQ(target(), "/api/briefings/engagement-timeline?daysBack=90");
    EXPECT_TRUE(complete(service->fetchTimeline(token, u"7"_s, u"c 8"_s, 30)));
    EXPECT_EQ(target(), "/api/briefings/engagement-timeline?companyId=7&contactId=c%208&daysBack=30");
}

// MARK: - Failures

TEST_F(BriefingServiceTest, everyOtherStatusIsAnError) {
    for (const int status : {201, 204, 304, 400, 401, 404, 500}) {
        server.answer(status, status == 204 || status == 304 ? "" : "{}");
        const auto brief = complete(service->fetchBrief(token, {}));
        ASSERT_FALSE(brief) << status;
        const auto* const error = brief.error().as<BriefingError>();
        ASSERT_TRUE(error) << status << ": " << descriptionOf(brief).toStdString();
        EXPECT_EQ(error->kind, BriefingError::Kind::httpError);
        EXPECT_EQ(error->status, status);
    }
    EXPECT_EQ((BriefingError{BriefingError::Kind::httpError, 404}.errorDescription()),
              u"Briefing API error (HTTP 404)"_s);
}

TEST_F(BriefingServiceTest, aBaseThatIsNoUrlIsAnError) {
    BriefingService client{http, u"https://[nowhere"_s, debugLog};
    const auto expectInvalid = [](const QString& description) { EXPECT_EQ(description, u"Invalid briefing URL"_s); };
    expectInvalid(descriptionOf(complete(client.fetchUpcoming(token, 5))));
    expectInvalid(descriptionOf(complete(client.searchCompany(token, u"a"_s, 3))));
    expectInvalid(descriptionOf(complete(client.fetchBrief(token, {}))));
    expectInvalid(descriptionOf(complete(client.fetchHandoff(token, {}))));
    expectInvalid(descriptionOf(complete(client.fetchTimeline(token, {}, {}, 90))));
    EXPECT_EQ(traces(), QStringList{});
}

TEST_F(BriefingServiceTest, whatDoesNotDecodeIsPassedOnAsItIs) {
    server.answer(200, "<html>");
    EXPECT_TRUE(complete(service->fetchBrief(token, {})).error().as<DecodingError>());
    EXPECT_TRUE(complete(service->fetchHandoff(token, {})).error().as<DecodingError>());
    EXPECT_TRUE(complete(service->fetchTimeline(token, {}, {}, 90)).error().as<DecodingError>());
    EXPECT_TRUE(complete(service->searchCompany(token, u"a"_s, 3)).error().as<DecodingError>());
    EXPECT_TRUE(complete(service->fetchUpcoming(token, 5)).error().as<DecodingError>());
}

TEST_F(BriefingServiceTest, aBriefWithNothingButAnErrorIsOne) {
    server.answer(200, R"({"error":"No such company"})");
    EXPECT_EQ(complete(service->fetchBrief(token, {})).value().error, u"No such company"_s);
}

TEST_F(BriefingServiceTest, noMeetingsAreNoError) {
    server.answer(200, R"({"events":[]})");
    EXPECT_EQ(complete(service->fetchUpcoming(token, 5)).value().size(), 0U);
}

TEST_F(BriefingServiceTest, aServerThatNobodyTrustsIsAskedNothing) {
    LoopbackHttpServer secure{LoopbackHttpServer::Mode::tls};
    ASSERT_TRUE(secure.listen());
    BriefingService careful{http, secure.base(), debugLog};
    EXPECT_TRUE(descriptionOf(complete(careful.fetchBrief(token, {}))).contains(u"certificate"_s));
    EXPECT_TRUE(secure.requests.isEmpty());
}

TEST_F(BriefingServiceTest, worksOverTls) {
    const TrustInLoopback trust;
    LoopbackHttpServer secure{LoopbackHttpServer::Mode::tls};
    ASSERT_TRUE(secure.listen());
    secure.answer(200, R"({"error":"e"})");
    BriefingService careful{http, secure.base(), debugLog};
    EXPECT_TRUE(complete(careful.fetchBrief(token, {})));
}

// MARK: - Time-outs

class BriefingTimeoutTest : public BriefingServiceTest {
protected:
    void SetUp() override {
        BriefingServiceTest::SetUp();
        server.respond = [](const LoopbackHttpServer::Request&) { return QByteArray{}; };
    }
};

TEST_F(BriefingTimeoutTest, meetingsHaveTenSeconds) {
    expectTimeout(service->fetchUpcoming(token, 5), 10s);
}

TEST_F(BriefingTimeoutTest, aSearchHasTenSeconds) {
    expectTimeout(service->searchCompany(token, u"a"_s, 3), 10s);
}

TEST_F(BriefingTimeoutTest, aBriefHasAMinute) {
    expectTimeout(service->fetchBrief(token, {}), 60s);
}

TEST_F(BriefingTimeoutTest, aHandoffHasHalfAMinute) {
    expectTimeout(service->fetchHandoff(token, {}), 30s);
}

TEST_F(BriefingTimeoutTest, aTimelineHasTenSeconds) {
    expectTimeout(service->fetchTimeline(token, {}, {}, 90), 10s);
}

// MARK: - The calendar's traces

TEST_F(BriefingServiceTest, theCalendarTracesTheRequestWithTheStartOfTheTokenAndTheAnswer) {
    server.answer(200, R"({"events":[]})");
    EXPECT_TRUE(complete(service->fetchUpcoming(token, 5)));
    EXPECT_EQ(traces(), (QStringList{u"CALENDAR_REQ: "_s + server.base() +
                                         u"/api/briefings/upcoming?max_results=5 token=abcdefghijklmnopqrst..."_s,
                                     u"CALENDAR_RESP: HTTP 200 body={\"events\":[]}"_s}));
}

TEST_F(BriefingServiceTest, theCalendarTracesTheFirstThousandCharactersOfARefusal) {
    const LogCapture log{u"Briefing"_s};
    server.answer(403, QByteArray{"é"}.repeated(1001));
    EXPECT_FALSE(complete(service->fetchUpcoming(token, 5)));
    const auto shown = u"é"_s.repeated(1000);
    EXPECT_EQ(traces().at(1), u"CALENDAR_RESP: HTTP 403 body="_s + shown);
    EXPECT_EQ(log.errors(), QStringList{u"Upcoming meetings: HTTP 403 — "_s + shown});
    EXPECT_EQ(traces().size(), 2);
}

TEST_F(BriefingServiceTest, aBodyThatIsNoTextIsTracedAsNone) {
    server.answer(500, "\xff\xfe");
    EXPECT_FALSE(complete(service->fetchUpcoming(token, 5)));
    EXPECT_EQ(traces().at(1), u"CALENDAR_RESP: HTTP 500 body=(no body)"_s);
}

TEST_F(BriefingServiceTest, theCalendarTracesWhatDoesNotDecode) {
    const auto body = QByteArray{R"({"events":[{"id":")"} + QByteArray(600, 'x') + "\"}]}";
    server.answer(200, body);
    const auto meetings = complete(service->fetchUpcoming(token, 5));
    ASSERT_FALSE(meetings);
    const auto shown = QString::fromLatin1(body.first(500));
    EXPECT_EQ(traces().mid(1),
              (QStringList{u"CALENDAR_RESP: HTTP 200 body="_s + shown,
                           u"CALENDAR_DECODE_ERR: "_s + descriptionOf(meetings) + u" body="_s + shown}));
}

TEST_F(BriefingServiceTest, onlyTheCalendarLeavesTraces) {
    server.answer(500, "no");
    EXPECT_FALSE(complete(service->fetchBrief(token, {})));
    EXPECT_FALSE(complete(service->searchCompany(token, u"a"_s, 3)));
    EXPECT_EQ(traces(), QStringList{});
}

TEST_F(BriefingServiceTest, operationsRunSideBySide) {
    server.respond = [](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::reply(200, "{\"error\":\"" + request.target + "\"}");
    };
    auto first = service->fetchBrief(token, {.company = u"a"_s});
    auto second = service->fetchBrief(token, {.company = u"b"_s});
    EXPECT_EQ(complete(std::move(second)).value().error, u"/api/briefings/brief?company=b"_s);
    EXPECT_EQ(complete(std::move(first)).value().error, u"/api/briefings/brief?company=a"_s);
}

}  // namespace corvellan::test
