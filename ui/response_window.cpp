// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/job_progress.h"
#include "ui/kept_inputs.h"
#include "ui/window_paths.h"
#include "ui/response_window.h"

#include "charts/alfa_text.h"
#include "ui/chart_menu.h"
#include "model/coefficients.h"
#include "engine/failure_reason.h"
#include "params/number_text.h"
#include "ui/parameter_differences.h"
#include "report/report_text.h"
#include "charts/stored_design_curves.h"
#include "ui/text_lines.h"
#include "ui/user_guide.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Why the coefficients fault for alfa, in Russian.
QString CoefficientFault(float alfa, const QString& reason)
{
    return QStringLiteral("При alfa = %1 коэффициенты Ke, b2, b1 не вычисляются: %2")
        .arg(AlfaText(alfa, modalsynth::DecimalSeparator()), reason);
}

}  // namespace

// Builds the widgets, then designs_, then the connections that need it. The order matters:
// DesignController takes frequency_, margins_ and overlays_ by reference, so they have to exist
// first, and the connections to the checks dereference designs_ at once. Handlers connected
// earlier also use designs_, but only when their signal comes. Afterwards a chosen alfa, another
// pole pattern or a changed file leads to Request, and results return through Show and ShowChecks.
ResponseWindow::ResponseWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ResponseWindow"));
    setWindowTitle(QStringLiteral("Переходный процесс"));
    // Fits a 1366 × 768 screen with its frame and a panel.
    resize(1300, 680);
    auto* layout = new QVBoxLayout(this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("alfa:"), this));
    alfa_ = new AlfaInput(this);
    controls->addWidget(alfa_->Field());
    controls->addWidget(alfa_->Slider(), 1);
    controls->addWidget(alfa_->Range());
    layout->addLayout(controls);
    // The pole pattern: the file's, or one of the standard ones for this view.
    auto* patterns = new QHBoxLayout;
    patterns->addWidget(new QLabel(QStringLiteral("Распределение полюсов:"), this));
    formChoice_ = new QComboBox(this);
    formChoice_->setObjectName(QStringLiteral("formChoice"));
    // This item carries no form: Request takes index 0 as no choice, and ReopenStored falls back
    // on it when a form is not in the list.
    formChoice_->addItem(QStringLiteral("как в файле"));
    for (const modalsynth::PoleForm form : {modalsynth::PoleForm::Binomial, modalsynth::PoleForm::Butterworth,
                                            modalsynth::PoleForm::Itae, modalsynth::PoleForm::Bessel}) {
        const std::string_view name = modalsynth::kPoleFormNames[static_cast<std::size_t>(form)];
        formChoice_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                             static_cast<int>(form));
    }
    // Connected after the items are added. The first addItem moves the index from -1 to 0, and the
    // signal would call Request while designs_ is still null.
    connect(formChoice_, &QComboBox::currentIndexChanged, this, [this] { Request(requestedAlfa_); });
    patterns->addWidget(formChoice_);
    compareForms_ = new QPushButton(QStringLiteral("Сравнить формы"), this);
    compareForms_->setObjectName(QStringLiteral("compareForms"));
    connect(compareForms_, &QPushButton::clicked, this, [this] {
        // Before the first request there is no design to compare.
        if (!designs_->Requested())
            return;
        // Made at first use and kept for the later ones.
        if (formsWindow_ == nullptr)
            formsWindow_ = new FormsWindow(this);
        formsWindow_->Compare(*designs_->Requested());
        formsWindow_->show();
        formsWindow_->raise();
    });
    patterns->addWidget(compareForms_);
    remember_ = new QPushButton(QStringLiteral("Запомнить"), this);
    remember_->setObjectName(QStringLiteral("remember"));
    connect(remember_, &QPushButton::clicked, this, &ResponseWindow::Remember);
    patterns->addWidget(remember_);
    patterns->addStretch(1);
    layout->addLayout(patterns);
    layout->addWidget(alfa_->Problem());
    parametersLine_ = new QLabel(this);
    parametersLine_->setObjectName(QStringLiteral("parametersLine"));
    parametersLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(parametersLine_);

    auto* limit = new QHBoxLayout;
    u0LimitLine_ = new QLabel(this);
    u0LimitLine_->setObjectName(QStringLiteral("u0LimitLine"));
    limit->addWidget(u0LimitLine_, 1);
    openLimit_ = new QPushButton(QStringLiteral("Открыть этот расчет"), this);
    openLimit_->setObjectName(QStringLiteral("openU0Limit"));
    // Stays off until ShowChecks has an alfa for the limit.
    openLimit_->setEnabled(false);
    limit->addWidget(openLimit_);
    layout->addLayout(limit);
    eulerLine_ = new QLabel(this);
    eulerLine_->setObjectName(QStringLiteral("eulerLine"));
    layout->addWidget(eulerLine_);

    // The charts and the texts stand in splitters: a longer text or more
    // stored designs take room from a chart, never cover it.
    responseView_ = new ZoomableChartView(this);
    responseView_->setObjectName(QStringLiteral("responseChart"));
    responseView_->setMinimumSize(420, 240);
    // Wraps the view's own chart, so the view has to be made first.
    response_ = std::make_unique<ResponseChart>(responseView_->chart());
    poleView_ = new ZoomableChartView(this);
    poleView_->setObjectName(QStringLiteral("poleMap"));
    poleView_->setMinimumSize(260, 240);
    poleMap_ = std::make_unique<PoleMapChart>(poleView_->chart());
    dominantPoles_ = new QCheckBox(QStringLiteral("Доминирующие полюса"), this);
    dominantPoles_->setObjectName(QStringLiteral("dominantPoles"));
    connect(dominantPoles_, &QCheckBox::toggled, this, [this](bool dominant) {
        poleMap_->SetFit(dominant ? PoleMapChart::Fit::DominantPoles : PoleMapChart::Fit::AllPoles);
    });
    auto* polesPane = new QWidget(this);
    auto* poles = new QVBoxLayout(polesPane);
    poles->setContentsMargins(0, 0, 0, 0);
    poles->addWidget(poleView_, 1);
    poles->addWidget(dominantPoles_);
    auto* response = new QSplitter(Qt::Vertical, this);
    response->setObjectName(QStringLiteral("responseSplitter"));
    response->setChildrenCollapsible(false);
    response->addWidget(responseView_);
    // Takes the chart by reference, so response_ has to be set by now.
    overlays_ = new ResponseOverlayControls(*response_, this);
    response->addWidget(overlays_);
    // Extra height goes to the chart; the controls below it keep theirs.
    response->setStretchFactor(0, 1);
    response->setStretchFactor(1, 0);
    auto* charts = new QSplitter(Qt::Horizontal, this);
    charts->setChildrenCollapsible(false);
    charts->addWidget(response);
    charts->addWidget(polesPane);
    charts->setStretchFactor(0, 3);
    charts->setStretchFactor(1, 2);
    // The response and the poles first; the frequency views on tabs beside.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("designTabs"));
    tabs_->addTab(charts, QStringLiteral("Переходный процесс"));
    frequency_ = new FrequencyPanel(tabs_);
    tabs_->addTab(frequency_, QStringLiteral("Частотные характеристики"));
    margins_ = new MarginsPanel(tabs_);
    tabs_->addTab(margins_, QStringLiteral("Запасы по alfa"));

    // The text of the design and the stored designs beside the charts.
    auto* textPane = new QSplitter(Qt::Vertical, this);
    textPane->setObjectName(QStringLiteral("textSplitter"));
    textPane->setChildrenCollapsible(false);
    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QStringLiteral("report"));
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Keeps at least about four lines of text visible, whatever the font.
    report_->setMinimumHeight(report_->fontMetrics().lineSpacing() * 4);
    textPane->addWidget(report_);
    stored_ = new StoredDesignsPanel(this);
    connect(stored_, &StoredDesignsPanel::Changed, this, &ResponseWindow::ShowStoredOverlays);
    connect(stored_, &StoredDesignsPanel::Reopen, this, &ResponseWindow::ReopenStored);
    textPane->addWidget(stored_);
    textPane->setStretchFactor(0, 1);
    textPane->setStretchFactor(1, 0);
    auto* main = new QSplitter(Qt::Horizontal, this);
    main->setObjectName(QStringLiteral("designSplitter"));
    main->setChildrenCollapsible(false);
    main->addWidget(tabs_);
    main->addWidget(textPane);
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 0);
    main->setSizes({920, 380});
    layout->addWidget(main, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    // A long text wraps instead of widening the window.
    for (QLabel* line : {alfa_->Problem(), parametersLine_, u0LimitLine_, eulerLine_, status_}) {
        line->setWordWrap(true);
        // File names and failure reasons go into these lines, and a "<" in them must not be read
        // as markup.
        line->setTextFormat(Qt::PlainText);
    }
    layout->addWidget(status_);

    // The name is made when it is asked for, so it carries the alfa shown at that moment.
    chartMenu_ = AttachChartMenu(this, responseView_,
                                 [this](const QString& extension) { return ResponsePictureName(shownAlfa_, extension); });
    // Reports the design asked for last, which may still be computing and need not be the one on
    // the charts.
    QAction* reportItem = chartMenu_->addAction(QStringLiteral("Отчёт…"), this, [this] {
        if (const auto design = RequestedDesign())
            emit ReportRequested(*design);
    });
    reportItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    reportItem->setShortcutContext(Qt::WindowShortcut);
    // Added to the window itself as well, so that Ctrl+R works while the menu is closed.
    addAction(reportItem);
    AddUserGuideAction(this);

    designs_ = std::make_unique<DesignController>(
        *frequency_, *margins_, *overlays_,
        [this](const RequestOutcome<DesignController::Result>& outcome) { Show(outcome); });
    // When stopped by the user, both lines get a text of their own in place of the one Request set
    // for checks in progress.
    checksProgress_ = AttachJobProgress(this, designs_->Checks().Runs(), [this] {
        designs_->Checks().Cancel();
        u0LimitLine_->setText(QStringLiteral("umax = u0: расчет остановлен"));
        eulerLine_->setText(QStringLiteral("Моделирование: проверка остановлена"));
    });
    // Index 1 puts it between the limit line, at 0, and the button.
    limit->insertWidget(1, checksProgress_);
    connect(alfa_, &AlfaInput::Chosen, this, &ResponseWindow::Request);
    // The field no longer holds the alfa the results belong to, so they are faded.
    connect(alfa_, &AlfaInput::Refused, this, [this] { SetResultsCurrent(false); });
    connect(openLimit_, &QPushButton::clicked, this, [this] {
        // checks_ is null from a change of parameters until the new checks arrive, and even then
        // may hold no alfa for the limit.
        if (checks_ && checks_->u0LimitAlfa)
            alfa_->Choose(static_cast<float>(*checks_->u0LimitAlfa));
    });
    connect(&designs_->Checks(), &SweepChecksRunner::Ready, this, &ResponseWindow::ShowChecks);
    connect(&designs_->Checks(), &SweepChecksRunner::Failed, this, [this](const QString& reason) {
        u0LimitLine_->setText(QStringLiteral("umax = u0: не вычислено (%1)").arg(reason));
        eulerLine_->setText(QStringLiteral("Моделирование: проверка не выполнена (%1)").arg(reason));
    });
    connect(&watcher_, &ParameterFileWatcher::Changed, this, [this] {
        // A change on disk counts only once an outcome has been shown or a run is under way. The
        // alfa asked for last is kept.
        if (shownCount_ > 0 || Busy()) {
            ReadParameters();
            Request(requestedAlfa_);
        }
    });
}

ResponseWindow::~ResponseWindow() = default;

// The path is stored first because the next two calls use it. Choosing alfa comes last: the Chosen
// signal is connected to Request, which returns early unless the parameters have been read.
void ResponseWindow::ShowDesign(const std::filesystem::path& file, float alfa)
{
    parameterFile_ = file;
    WatchParameterFile();
    ReadParameters();
    alfa_->Choose(alfa);
}

// Recomputes for the alfa asked for last. Request is called directly, as the alfa field itself has
// not changed.
void ResponseWindow::ParametersSaved(const std::filesystem::path& file)
{
    parameterFile_ = file;
    WatchParameterFile();
    ReadParameters();
    Request(requestedAlfa_);
}

// The file in use is an input no save of the window may replace.
void ResponseWindow::WatchParameterFile()
{
    KeepInputs(this, {parameterFile_});
    watcher_.Watch(parameterFile_);
}

// On failure the old results stay on the screen, faded, and the status gives the reason. Callers
// need not check anything: Request tests Readable itself.
void ResponseWindow::ReadParameters()
{
    if (const std::optional<QString> problem = designs_->Read(parameterFile_)) {
        status_->setText(QStringLiteral("Файл параметров не читается: ") + *problem);
        SetResultsCurrent(false);
    }
}

bool ResponseWindow::Busy() const
{
    return designs_->Busy();
}

std::optional<modalsynth::analysis::Design> ResponseWindow::RequestedDesign() const
{
    if (!designs_->Requested())
        return std::nullopt;
    modalsynth::analysis::Design design = *designs_->Requested();
    // The switches may have been changed since the request, so their present state replaces the
    // stored settings.
    design.settings = overlays_->Settings();
    return design;
}

// Marks results as current or outdated without removing them. The flag is kept as well, because
// Remember refuses results that are faded.
void ResponseWindow::SetResultsCurrent(bool current)
{
    resultsCurrent_ = current;
    response_->MarkNotCurrent(!current);
    poleView_->chart()->setOpacity(current ? 1.0 : 0.4);
    report_->setStyleSheet(current ? QString() : QStringLiteral("color: #909090"));
    frequency_->MarkNotCurrent(!current);
    // Before the first outcome Show has not set shownAlfa_, so the panel gets no alfa at all.
    margins_->SetCurrentAlfa(shownCount_ > 0 ? std::optional(shownAlfa_) : std::nullopt, current);
}

void ResponseWindow::Request(float alfa)
{
    // Stored before the check below, so that a later reading of the file can repeat the request
    // even if this one stops here.
    requestedAlfa_ = alfa;
    if (!designs_->Readable())
        return;  // the status says why
    std::optional<modalsynth::PoleForm> formChoice;
    if (formChoice_->currentIndex() > 0)
        formChoice = static_cast<modalsynth::PoleForm>(formChoice_->currentData().toInt());
    DesignController::Change change;
    try {
        // The returned change steers the rest of the method: `before` leads to the list of
        // differences, `sweep` to a new sweep for the alfa input, and `parameters` to a fresh
        // start of the check lines.
        change = designs_->Request(alfa, formChoice, overlays_->Settings());
    } catch (const std::exception&) {
        status_->setText(QStringLiteral("Файл параметров не читается: ") +
                         QString::fromStdString(modalsynth::FailureReason(std::current_exception())));
        SetResultsCurrent(false);
        // Leaves before the lines below, which describe an accepted request.
        return;
    }
    const modalsynth::analysis::Design& design = *designs_->Requested();
    QString line = QStringLiteral("Файл: ") + ShownPath(parameterFile_);
    if (change.before) {
        const QString changed = ParameterDifferences(*change.before, design.model);
        if (!changed.isEmpty())
            line += QStringLiteral(". Параметры изменены: ") + changed;
    }
    parametersLine_->setText(line);
    if (change.sweep) {
        // Taken before the slider is moved, so that alfa is placed within the new sweep.
        alfa_->TakeSweep(design.model);
        alfa_->MoveSliderTo(alfa);
    }
    if (change.parameters) {
        // The old checks belong to other parameters. They are dropped at once, together with the
        // button, so that no alfa from them can be opened.
        checks_.reset();
        u0LimitLine_->setText(QStringLiteral("umax = u0: расчет…"));
        eulerLine_->setText(QStringLiteral("Моделирование: проверка…"));
        openLimit_->setEnabled(false);
        checksProgress_->Started();
        // An open comparison follows the new parameters; a hidden one is left alone, since its
        // button compares anew before showing it.
        if (formsWindow_ != nullptr && formsWindow_->isVisible())
            formsWindow_->Compare(design);
    }
    status_->setText(QStringLiteral("Расчет для alfa = %1…").arg(AlfaText(alfa, modalsynth::DecimalSeparator())));
}

// Brings one outcome to the window. On success the charts, the report text and the design kept for
// Remember are all replaced from the same result; on failure they stay as they were and the alfa
// input shows the reason.
void ResponseWindow::Show(const RequestOutcome<DesignController::Result>& outcome)
{
    // Failures count too, so the file watcher's handler reacts after either outcome.
    ++shownCount_;
    if (!outcome.value) {
        // A failed outcome has no design of its own, so alfa comes from the request.
        alfa_->ShowProblem(CoefficientFault(designs_->Requested()->alfa, outcome.failure));
        status_->clear();
        return;
    }
    const DesignController::Result& result = *outcome.value;
    const modalsynth::ModelParameters& model = result.design.model;
    // Taken from the result, not from requestedAlfa_, so that labels and picture names match the
    // curves drawn.
    shownAlfa_ = result.design.alfa;
    shownModel_ = model;
    const modalsynth::analysis::DesignReport& report = result.report;
    response_->Clear(model.u0, AlfaText(shownAlfa_, modalsynth::DecimalSeparator()));
    response_->Show(result.curves->y, result.curves->z2, result.curves->u);
    poleMap_->Show(report);
    margins_->SetCurrentAlfa(shownAlfa_, alfa_->Taken());
    report_->setPlainText(TextLines(modalsynth::analysis::ReportLines(report)));
    // Prepared from the very report and curves on the screen, so Remember cannot mix in values of
    // a newer request.
    shownDesign_ = modalsynth::analysis::StoreDesign(report, model.form, modalsynth::DesignShape(model),
                                                     StoredPoints(result.curves->y), StoredPoints(result.curves->u));
    // Current unless the field holds an alfa that was not taken.
    SetResultsCurrent(alfa_->Taken());
    status_->clear();
}

void ResponseWindow::ShowChecks(std::shared_ptr<const modalsynth::analysis::SweepChecks> checks)
{
    // Kept beyond this call because the button's handler reads the limit's alfa from it later.
    checks_ = std::move(checks);
    u0LimitLine_->setText(QString::fromStdString(modalsynth::analysis::U0LimitLine(*checks_)));
    openLimit_->setEnabled(checks_->u0LimitAlfa.has_value());
    // Needs a request to have been made; the model is that of the latest one.
    eulerLine_->setText(QString::fromStdString(modalsynth::analysis::EulerLine(*checks_, designs_->Requested()->model)));
}

void ResponseWindow::Remember()
{
    // Needs a design that is shown, not faded, and no run under way; otherwise the stored entry
    // could differ from what the window is set to.
    if (!shownDesign_ || !resultsCurrent_ || Busy()) {
        status_->setText(QStringLiteral("Запомнить можно только текущий расчет"));
        return;
    }
    stored_->Add(*shownDesign_);
}

// Redraws the overlays of both charts from the whole list on each change, so adding and removing
// need no separate handling.
void ResponseWindow::ShowStoredOverlays()
{
    const StoredDesignOverlays overlays = OverlaysOf(stored_->Designs().All());
    response_->ShowOverlays(overlays.curves);
    poleMap_->ShowOverlays(overlays.poles);
}

void ResponseWindow::ReopenStored(const modalsynth::analysis::StoredDesign& design)
{
    {
        // A standard pattern is chosen here; a custom one is the file's.
        const QSignalBlocker quiet(formChoice_);
        // findData gives -1 for a form that is not in the list, which selects item 0. With the
        // signals blocked this starts no request of its own; choosing alfa below then leads to one
        // with the new pattern already set.
        const int index = formChoice_->findData(static_cast<int>(design.form));
        formChoice_->setCurrentIndex(index < 0 ? 0 : index);
    }
    alfa_->Choose(design.alfa);
}

// Copies the response chart, whichever tab is in front.
void ResponseWindow::CopyChart()
{
    CopyChartPicture(responseView_);
}

// Like CopyChart, concerns the response chart alone; the pole map and the frequency views are not
// in the picture.
void ResponseWindow::SaveChart(const std::filesystem::path& path, PictureFormat format)
{
    SaveChartPicture(this, responseView_, path, format);
}
