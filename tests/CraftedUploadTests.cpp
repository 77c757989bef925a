// Crafted project files uploaded to the real server: each is refused with a clear 400 while
// another member goes on working, and a file whose numbers need every digit is kept exactly.
#include "EndToEnd.h"
#include "ProjectMember.h"

#include "CraftedFiles.h"
#include "SampleProject.h"

namespace {

QByteArray bytesOf(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The server's refusal of an upload; none when it was taken.
std::optional<ServerError> refusal(QCoro::Task<UploadedProject> upload) {
  try {
    await(std::move(upload));
  } catch (const ServerError& e) {
    return e;
  }
  return std::nullopt;
}

} // namespace

TEST_F(EndToEnd, CraftedUploadsAreRefusedWhileAnotherMemberWorks) {
  const auto admin = signUpAdmin();
  const auto other = signUpMember(*admin, QStringLiteral("other@example.com"), QStringLiteral("다른 사람"));
  const kestrova::Model sample = kestrova::sampleProject();
  const QString shop = await(other->upload(bytesOf(kestrova::projectBytes(sample)), QStringLiteral("shop.vpp"),
                                           std::nullopt)).projectId;

  // Every crafted file at once, each to be read by a worker of the server.
  const std::vector<kestrova::CraftedFile> files = kestrova::craftedFiles();
  std::vector<QCoro::Task<UploadedProject>> uploads;
  for (const kestrova::CraftedFile& file : files)
    uploads.push_back(admin->upload(bytesOf(file.bytes), QStringLiteral("crafted.vpp"), std::nullopt));

  ProjectMember member(other, shop, "mo");
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");
  member.edit("move", {kestrova::erDiagram(sample), {kestrova::shapeOf(sample, customer)}, {40, 0}});
  member.edit("renameNode", {customer, "client"});
  EXPECT_EQ(member.applied, 3);

  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].what);
    const auto error = refusal(std::move(uploads[i]));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status(), 400);
    EXPECT_EQ(error->code(), QStringLiteral("BAD_PROJECT"));
    const std::string message = error->message().toStdString();
    EXPECT_NE(message.find("'crafted.vpp'"), std::string::npos) << message;
    EXPECT_NE(message.find(files[i].refusal), std::string::npos) << message;
  }
  // None of them became a project, and the server still answers.
  EXPECT_EQ(await(admin->projects()).size(), 0u);
  EXPECT_EQ(await(other->projects()).size(), 1u);
}

TEST_F(EndToEnd, AnUploadKeepsEveryNumberExactly) {
  const auto admin = signUpAdmin();
  const kestrova::Model model = kestrova::exactNumbersProject();
  const QString id =
      await(admin->upload(bytesOf(kestrova::projectBytes(model)), QStringLiteral("exact.vpp"), std::nullopt)).projectId;
  ProjectMember member(admin, id, "ma");
  EXPECT_EQ(kestrova::recordTexts(member.session.model()), kestrova::recordTexts(model));
}
