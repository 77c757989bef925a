#pragma once
// The window's exports part: a diagram or the whole project written out as a picture, a drawing,
// a markdown document or an HTML page (PNG drawn here from the light scene, the rest made by the
// core's exporter with the diagrams' descriptions), the light paper scene, printing, the PDF and
// the OpenAPI text, and the copies that leave the window (pictures and DDL on the desktop
// clipboard, the diagram's PNG file). Made by the composition root and held by the window model, which forwards to it.
#include "Window/WindowParts.h"

class WindowExport final : public WindowExportPart {
public:
  explicit WindowExport(AppModel& model);

  bool exporting() const override { return exporting_; }
  void setExporting(bool value) override;
  // Writes one diagram ("png", "svg", "md", "html") or, without a diagram, the whole project
  // ("md", "html") to a file chosen in the save panel. One export at a time: a request made while
  // one runs is dropped.
  QCoro::Task<void> exportAs(QString format, std::optional<QString> diagram) override;
  QCoro::Task<std::shared_ptr<const PreparedScene>> paperScene() override;
  QCoro::Task<void> printDiagram() override;
  QCoro::Task<void> savePDF(std::shared_ptr<const PreparedScene> scene) override;
  QCoro::Task<std::optional<CoreEngine::OpenApi>> openapi(bool wholeProject, bool json) override;
  QCoro::Task<void> copyPicture(std::optional<QStringList> ids, bool svg) override;
  QCoro::Task<void> copyDdl(std::optional<QStringList> ids) override;
  QCoro::Task<void> copyImage() override;
  QCoro::Task<void> savePNG() override;

private:
  AppModel& model_;
  bool exporting_ = false;
};
