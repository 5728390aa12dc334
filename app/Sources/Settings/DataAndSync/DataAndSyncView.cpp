/*
 * Builds the page for cloud sync, data export and import, and the wipe of this device, and keeps
 * it in step with a store. Button presses become actions sent to the store; state changes come
 * back through the view host into render, which switches between buttons and loader and sets the
 * message line. Choosing a file goes through one replaceable chooser shared by all instances of
 * the page, and its answer arrives later as another action. The delete confirmation is a sheet
 * that follows a flag in the state.
 */
#include "app/Sources/Settings/DataAndSync/DataAndSyncView.hpp"

#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Settings/DataAndSync/CloudSyncToggle.hpp"
#include "app/Sources/Settings/DataAndSync/DataActionButton.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SheetPresentation.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Feature = DataAndSyncFeature;
using ZelCore::TextStyle;

namespace {
constexpr const char* exportFileName = "AppData.json";

// Holds the chooser in a function-local static, created on first use, and returns it by reference
// so that setFileChooser can replace it in place. The default opens a Qt file dialog and reports
// through `done` once the dialog has finished.
DataAndSyncView::FileChooser& dataFileChooser() {
  static DataAndSyncView::FileChooser chooser = [](QWidget& parent, DataAndSyncView::FileDialogKind kind,
                                                   const std::filesystem::path& suggested,
                                                   std::function<void(std::optional<std::filesystem::path>)> done) {
    const bool saving = kind == DataAndSyncView::FileDialogKind::saveExport;
    auto* dialog = new QFileDialog(parent.window(), saving ? QObject::tr("Export All Data") : QObject::tr("Import Data"));  // deletes itself on close
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QObject::tr("JSON files (*.json)"));
    if (!suggested.empty()) dialog->selectFile(QString::fromStdString(suggested.string()));
    // The finished signal comes for acceptance and for cancelling alike, so `done` is answered
    // either way: with the first selected path, or with nullopt when the user cancelled or nothing
    // was selected. The dialog is also the context object, so the connection ends with it.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
      const QStringList files = dialog->selectedFiles();
      if (result == QDialog::Accepted && !files.isEmpty()) {
        done(std::filesystem::path(files.front().toStdString()));
      } else {
        done(std::nullopt);
      }
    });
    // open() returns at once instead of running a nested event loop, so the caller goes on before
    // there is a choice. That is why the result travels through a callback and not a return value.
    dialog->open();
  };
  return chooser;
}

std::filesystem::path suggestedExport() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return std::filesystem::path(documents.toStdString()) / exportFileName;
}
}  // namespace

// Hands back the chooser that was in place, so a caller can restore it afterwards by passing it in
// again. The change affects every page, as the chooser is shared.
DataAndSyncView::FileChooser DataAndSyncView::setFileChooser(FileChooser chooser) {
  return std::exchange(dataFileChooser(), std::move(chooser));
}

// The order matters here: the box is built first, because that fills in the label and button
// pointers; then come colours, fonts and the first render, which use those pointers; the observers
// of the store are set up last.
DataAndSyncView::DataAndSyncView(Props props, QWidget* parent)
    : ControlWidget(parent), store_(props.store ? *props.store : Platform::makeStore<Feature>(Feature::State{})) {
  using namespace UI::Build;
  const auto title = [this](const char* key) {
    auto label = settingsLabel(settingsText(key));
    // The raw pointer is noted before the label is moved into the box, so that tinting and font
    // changes can reach every title later.
    titles_.push_back(label.get());
    return control(std::move(label)).accessibility({.header = true});
  };
  auto loader = std::make_unique<LoaderView>(LoaderView::Props{.size = loaderSize});
  box_ = UI::Box::make(
      this,
      vstack({.spacing = sectionSpacing, .alignment = UI::Alignment::fill},
             vstack({.spacing = itemSpacing, .alignment = UI::Alignment::fill}, title("Cloud Sync"),
                    control(cloud_, CloudSyncToggle::Props{})),
             vstack({.spacing = itemSpacing, .alignment = UI::Alignment::fill}, title("Data Export and Import"),
                    hstack({.spacing = 0, .alignment = UI::Alignment::center}, spacer(),
                           vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                                  control(std::unique_ptr<QWidget>(std::move(loader))).frame(loaderSize, loaderSize),
                                  control(settingsLabel(settingsText("Importing data..."))).into(loadingCaption_)),
                           spacer())
                        .key("loading")
                        .hidden(),
                    vstack({.spacing = itemSpacing, .alignment = UI::Alignment::fill},
                           control(export_, DataActionButton::Props{.title = settingsText("Export All Data").toStdString(),
                                                                    .color = DC::customAccent(),
                                                                    .action = [this] { send(Feature::ExportTapped{}); }}),
                           control(import_, DataActionButton::Props{.title = settingsText("Import Data").toStdString(),
                                                                    .color = DC::customAccent(),
                                                                    .action =
                                                                        [this] {
                                                                          // The chooser is looked up at each press, so one set
                                                                          // after the page was built is still used. The
                                                                          // callback holds its own copy of the store rather
                                                                          // than `this`, so an answer does not go through the
                                                                          // page.
                                                                          dataFileChooser()(*this, FileDialogKind::openImport, {},
                                                                                            [store = store_](std::optional<std::filesystem::path> file) {
                                                                                              // Cancelling the import sends nothing, which leaves
                                                                                              // the state as it was.
                                                                                              if (file) store.send(Feature::ImportFileChosen{*file});
                                                                                            });
                                                                        }}),
                           control(settingsLabel(settingsText("exportDataDescription"), true)).into(description_).maxSize(UI::infinity),
                           control(settingsLabel({}, true)).into(message_).key("message").hidden().maxSize(UI::infinity))
                        .key("actions")),
             vstack({.spacing = itemSpacing, .alignment = UI::Alignment::fill}, title("Danger Zone"),
                    control(delete_, DataActionButton::Props{.title = settingsText("Delete All App Data").toStdString(),
                                                             .color = DC::red(),
                                                             .action = [this] { send(Feature::DeleteTapped{}); }}),
                    control(settingsLabel(settingsText("Disable cloud sync and delete all tasks, projects and areas from this device."), true))
                        .into(dangerDescription_).maxSize(UI::infinity)),
             spacer())
          .padding(ZelCore::SpacingManager::defaultPadding));
  for (QLabel* label : titles_) tint(*label, DC::gray());
  tint(*description_, DC::gray());
  tint(*dangerDescription_, DC::gray());
  tint(*loadingCaption_, DC::gray());
  message_->setAccessibleDescription(QStringLiteral("status"));
  textScaleChanged();
  // Puts the current state on the page at construction, so a store that is already loading or
  // already carries an error shows correctly from the start.
  render(store_.state(), UI::Transaction::none());
  host_.onChange(store_, [](const Feature::State& s) { return s; },
                 [this](const auto& old, const Feature::State& now, const UI::Transaction& tx) {
                   render(now, tx);
                   // Comparing with the old value opens the save dialog once per export: going
                   // from none to a value opens it, a later change elsewhere in the state with the
                   // same pending export does not, and clearing it does not either.
                   if (now.pendingExport && old.pendingExport != now.pendingExport) {
                     // The export exists only in the program's folder until the user saves it somewhere.
                     dataFileChooser()(*this, FileDialogKind::saveExport, suggestedExport(),
                                       [store = store_](std::optional<std::filesystem::path> destination) {
                                         // Unlike the import, a cancelled save is sent too, as an
                                         // empty destination, so the feature learns that the
                                         // pending export was not given a place.
                                         store.send(Feature::ExportDestinationChosen{destination});
                                       });
                   }
                 });
  // The sheet is driven by showDeleteConfirmation alone. Dismissing it sends DeleteCancelled, so
  // the state is told about the closing instead of being left with the flag set.
  UI::presentSheet(host_, store_, [](const Feature::State& s) { return s.showDeleteConfirmation; },
                   [this] { return confirmation(); },
                   {.closesOnEscape = true, .defaultAction = {}}, [this] { send(Feature::DeleteCancelled{}); });
}

DataAndSyncView::~DataAndSyncView() = default;

// Builds the alert for the sheet. Its handlers only send actions and close nothing themselves;
// DeleteConfirmed comes solely from the "Delete Data" action, while dismissing and cancelling both
// send DeleteCancelled.
std::unique_ptr<QWidget> DataAndSyncView::confirmation() {
  auto view = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [this] { send(Feature::DeleteCancelled{}); },
      .title = "Are you sure you want to delete all device app data?",
      .description = std::nullopt,
      .action = {.title = "Delete Data", .style = AlertActionStyle::destructive, .handler = [this] { send(Feature::DeleteConfirmed{}); }},
      .onCancel = [this] { send(Feature::DeleteCancelled{}); },
      .content = std::nullopt});
  view->resize(view->sizeHint());
  return view;
}

// Reads what the box shows rather than the store's state. The key must match the one given to the
// item in the constructor, as must the key in showsMessage.
bool DataAndSyncView::showsLoading() const { return box_->item("loading")->shown(); }
bool DataAndSyncView::showsMessage() const { return box_->item("message")->shown(); }

// Brings the loader, the buttons, the focus and the message line in line with the state. It may
// run many times during one import, so each step has to bear repetition.
void DataAndSyncView::render(const Feature::State& state, const UI::Transaction& tx) {
  // The buttons make way for the import's progress. Left to itself the focus would move on from
  // the hidden button to the next one, "Delete All App Data"; it waits on the page instead and
  // goes back to the button once the buttons return.
  QWidget* focused = window() != nullptr ? window()->focusWidget() : nullptr;
  // Only the export and import buttons are remembered, since they are the ones about to be hidden;
  // this must happen before the "actions" item goes away. On a repeated render while loading, the
  // focus is already on the page, so the remembered button is not overwritten.
  if (state.isLoading && (focused == export_ || focused == import_)) {
    focusBeforeLoading_ = focused;
    setFocus(Qt::OtherFocusReason);
  }
  box_->item("loading")->setShown(state.isLoading, tx);
  box_->item("actions")->setShown(!state.isLoading, tx);
  // Runs after the buttons are shown again. The focus returns only if it is still on the page or
  // nowhere; if the user has moved to another control meanwhile, it stays there. The pointer is
  // cleared in both cases, so a later render cannot pull the focus back.
  if (!state.isLoading && focusBeforeLoading_ != nullptr) {
    if (focused == this || focused == nullptr) focusBeforeLoading_->setFocus(Qt::OtherFocusReason);
    focusBeforeLoading_ = nullptr;
  }
  // The red line wins over the green one.
  const bool failed = state.errorDescription.has_value();
  // With an error and showSuccessMessage both set, the error text is shown in red. With neither,
  // the text is empty, and an empty text hides the line below.
  const QString text = failed ? QString::fromStdString(*state.errorDescription)
                       : state.showSuccessMessage ? settingsText("Data imported successfully")
                                                  : QString();
  message_->setText(text);
  message_->setAccessibleName(text);
  tint(*message_, failed ? DC::red() : DC::green());
  box_->item("message")->setShown(!text.isEmpty(), tx);
}

// Sets the fonts of all labels anew for the current text scale. It dereferences the labels, so the
// constructor calls it only after the box has been built.
void DataAndSyncView::textScaleChanged() {
  for (QLabel* label : titles_) label->setFont(customFont(TextStyle::headline));
  for (QLabel* label : {description_, dangerDescription_, loadingCaption_, message_}) label->setFont(customFont(TextStyle::footnote));
}

void DataAndSyncView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
