#pragma once
// The example windows (es_prisk_as ... es_ap_piane_ex): a sample data file
// shown as real text, plain text in a read-only editor-like view or a
// workbook in a spreadsheet-like grid, with the red texts that state the
// layout rules, and one "OK" button that closes the example window only.
//
// The ten windows are one class over a table (exampleTable()); each window's
// objectName is its name. Sample files live in data/examples and are embedded
// as resources (":/examples/<file>").

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QPlainTextEdit;
class QTableWidget;

namespace prisk {

struct ExampleDefinition {
  const char* name;        // "es_ca_spaz_as", the objectName
  const char* caption;     // window title, exactly as the user sees it
  const char* sampleFile;  // file in data/examples
  bool workbook;           // sample shown as a grid (tab-separated cells)
  std::vector<const char*> texts;  // the red explanatory texts, top to bottom
};

const std::vector<ExampleDefinition>& exampleTable();
// The definition of a name, nullptr for an unknown one.
const ExampleDefinition* FindExample(const QString& name);

// The contents of an embedded sample file (UTF-8), empty if missing.
QString ExampleSampleText(const ExampleDefinition& definition);

// Makes the embedded resources available (idempotent).
void InitShellResources();

class ExampleWindow : public QWidget {
  Q_OBJECT

 public:
  // `definition` must outlive the window (an entry of exampleTable()).
  explicit ExampleWindow(const ExampleDefinition& definition, QWidget* parent = nullptr);

  const ExampleDefinition& definition() const { return definition_; }
  QStringList explanatoryTexts() const;
  // The view that shows the sample: one of the two is non-null.
  QPlainTextEdit* textView() const { return text_; }
  QTableWidget* gridView() const { return grid_; }

  // Sized and centred before it first appears, so that the window system
  // maps it at its size.
  void setVisible(bool visible) override;


 private:
  const ExampleDefinition& definition_;
  QPlainTextEdit* text_ = nullptr;
  QTableWidget* grid_ = nullptr;
  bool centred_ = false;
};

}  // namespace prisk
