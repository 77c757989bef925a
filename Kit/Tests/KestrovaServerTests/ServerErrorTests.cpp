/*
 * Checks the error type that the client reports and the envelope that turns a server's JSON into
 * data or into such an error. An error is one of several cases with its own payload, and code,
 * status, passing and description all follow from that. Envelope does its work in the constructor:
 * it throws there, and data() is reached only after a good answer.
 */
#include "KestrovaServer/Envelope.h"
#include "KestrovaServer/ServerError.h"

#include <gtest/gtest.h>

#include <ostream>

// Shows a QString as text in GoogleTest's failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(ServerError, CodesStatusesAndPassing) {
  // A network failure and a bad answer with a 5xx status are passing. An error the server itself
  // worded is not, even with status 500. Cases without an HTTP status report 0.
  const struct {
    ServerError error;
    const char* code;
    int status;
    bool passing;
  } cases[] = {
      {ServerError::network(QStringLiteral("refused")), "NETWORK", 0, true},
      {ServerError::server(QStringLiteral("NOT_FOUND"), QStringLiteral("없음"), 404), "NOT_FOUND", 404, false},
      {ServerError::server(QStringLiteral("INTERNAL"), QStringLiteral("x"), 500), "INTERNAL", 500, false},
      {ServerError::badAnswer(503), "BAD_ANSWER", 503, true},
      {ServerError::badAnswer(500), "BAD_ANSWER", 500, true},
      {ServerError::badAnswer(404), "BAD_ANSWER", 404, false},
      {ServerError::badAnswer(0), "BAD_ANSWER", 0, false},
      {ServerError::tampered(), "TAMPERED", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.error.code(), c.code);
    EXPECT_EQ(c.error.status(), c.status);
    EXPECT_EQ(c.error.passing(), c.passing);
    // what() gives the code, not the translated description.
    EXPECT_STREQ(c.error.what(), c.code);
    EXPECT_FALSE(c.error.description().isEmpty());
  }
}

TEST(ServerError, DescriptionsCarryTheirDetail) {
  EXPECT_TRUE(ServerError::network(QStringLiteral("Connection refused")).description().contains("Connection refused"));
  EXPECT_TRUE(ServerError::badAnswer(503).description().contains("503"));
  // The server's message is shown as it stands, untranslated.
  EXPECT_EQ(ServerError::server(QStringLiteral("X"), QStringLiteral("서버가 한 말"), 400).description(), "서버가 한 말");
}

TEST(ServerError, EqualWhenSameCaseAndPayload) {
  EXPECT_EQ(ServerError::tampered(), ServerError::tampered());
  EXPECT_EQ(ServerError::badAnswer(502), ServerError::badAnswer(502));
  EXPECT_FALSE(ServerError::badAnswer(502) == ServerError::badAnswer(503));
  EXPECT_EQ(ServerError::server("A", "m", 400), ServerError::server("A", "m", 400));
  EXPECT_FALSE(ServerError::server("A", "m", 400) == ServerError::server("A", "m", 401));
  EXPECT_FALSE(ServerError::server("A", "m", 400) == ServerError::server("A", "n", 400));
  EXPECT_FALSE(ServerError::network("m") == ServerError::network("n"));
  // Both have status 0, but different cases are never equal.
  EXPECT_FALSE(ServerError::network("") == ServerError::badAnswer(0));
}

TEST(Envelope, StatusOnlyGoesIntoTheErrors) {
  // A good envelope is believed whatever the status: 500 still yields the data.
  EXPECT_EQ(Envelope(R"({"ok": true, "data": [1]})", 500).data(), nlohmann::json::array({1}));
  // An envelope without data is no error; its data is null.
  EXPECT_TRUE(Envelope(R"({"ok": true})", 200).data().is_null());
  try {
    Envelope(R"({"error": {"code": "NOT_FOUND"}})", 200);
    FAIL();
  } catch (const ServerError& e) {
    // The error object is enough without an ok key, and a missing message is replaced by the code.
    EXPECT_EQ(e, ServerError::server("NOT_FOUND", "NOT_FOUND", 200));
  }
  // None of these holds data or an error object, {"ok": false} included, so just the status is
  // left to report.
  for (const char* body : {"not json", R"({"ok": false})", "[]", ""}) {
    try {
      Envelope(body, 418);
      FAIL() << body;
    } catch (const ServerError& e) {
      EXPECT_EQ(e, ServerError::badAnswer(418)) << body;
    }
  }
}
