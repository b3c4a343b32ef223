// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/response_window.h"

#include "charts/alfa_text.h"
#include "ui/chart_menu.h"
#include "model/coefficients.h"
#include "engine/failure_reason.h"
#include "ui/message_presenter.h"
#include "params/number_text.h"
#include "params/parameter_value_text.h"
#include "params/parameter_snapshot.h"
#include "params/parameter_table.h"
#include "report/report_text.h"
#include "params/shortest_text.h"
#include "model/step_response.h"
#include "analysis/swept_alfas.h"
#include "charts/thinned_curve.h"
#include "ui/job_progress.h"
#include "ui/kept_inputs.h"
#include "ui/window_paths.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The slider's keys: one swept alfa per arrow, ten per PageUp/PageDown.
constexpr int kPageStep = 10;

const QString kProblemFrame = QStringLiteral("QLineEdit { border: 2px solid #d00000; }");

QString Lines(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    return text.join('\n');
}


// A drawn curve as a stored design keeps it.
std::vector<modalsynth::analysis::StoredDesign::Point> StoredPoints(const ThinnedCurve& curve)
{
    std::vector<modalsynth::analysis::StoredDesign::Point> points;
    for (const QPointF& point : curve.Points())
        points.push_back({point.x(), point.y()});
    return points;
}

// The trajectory of a run kept for drawing: thinned curves of y, z2 and u.
class CurveCollector : public modalsynth::analysis::TrajectorySink {
public:
    void Row(const modalsynth::analysis::TrajectoryRow& row) override
    {
        y.Add({row.t, row.y});
        z2.Add({row.t, row.z2});
        u.Add({row.t, row.u});
    }
    ThinnedCurve y, z2, u;
};

QString ValueText(const modalsynth::ParameterSpec& spec, const modalsynth::ModelParameters& model)
{
    return QString::fromStdString(modalsynth::ParameterValueText(spec, model));
}

// "Ku 2 → 3, u0 10 → 7": the parameters that differ, in the table's order.
QString Differences(const modalsynth::ModelParameters& before, const modalsynth::ModelParameters& after)
{
    QStringList changed;
    for (const modalsynth::ParameterSpec& spec : modalsynth::kParameterTable) {
        const QString old = ValueText(spec, before), now = ValueText(spec, after);
        if (old != now)
            changed << QString::fromUtf8(spec.key.data(), static_cast<qsizetype>(spec.key.size())) + " " + old +
                           QStringLiteral(" → ") + now;
    }
    return changed.join(QStringLiteral(", "));
}

// Why the coefficients fault for alfa, in Russian.
QString CoefficientFault(float alfa, const QString& reason)
{
    return QStringLiteral("При alfa = %1 коэффициенты Ke, b2, b1 не вычисляются: %2")
        .arg(AlfaText(alfa, modalsynth::DecimalSeparator()), reason);
}

bool SameSweep(const modalsynth::ModelParameters& a, const modalsynth::ModelParameters& b)
{
    return a.alfa1 == b.alfa1 && a.alfa2 == b.alfa2 && a.alfastep == b.alfastep;
}

bool SameParameters(const modalsynth::ModelParameters& a, const modalsynth::ModelParameters& b)
{
    for (const modalsynth::ParameterSpec& spec : modalsynth::kParameterTable)
        if (spec.text != nullptr ? false
            : spec.choice != nullptr ? a.*spec.choice != b.*spec.choice
            : spec.real != nullptr ? a.*spec.real != b.*spec.real
                                   : a.*spec.integer != b.*spec.integer)
            return false;
    return true;
}

}  // namespace

struct ResponseWindow::Result {
    modalsynth::analysis::Design design;
    modalsynth::analysis::DesignReport report;
    std::shared_ptr<const CurveCollector> curves;
};

ResponseWindow::ResponseWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), runs_([this](const RequestOutcome<Result>& outcome) { Show(outcome); })
{
    setObjectName(QStringLiteral("ResponseWindow"));
    setWindowTitle(QStringLiteral("Переходный процесс"));
    // Fits a 1366 × 768 screen with its frame and a panel.
    resize(1300, 680);
    auto* layout = new QVBoxLayout(this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("alfa:"), this));
    alfaEdit_ = new QLineEdit(this);
    alfaEdit_->setObjectName(QStringLiteral("alfaEdit"));
    alfaEdit_->setMaximumWidth(120);
    controls->addWidget(alfaEdit_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("alfaSlider"));
    slider_->setSingleStep(1);
    slider_->setPageStep(kPageStep);
    controls->addWidget(slider_, 1);
    range_ = new QLabel(this);
    controls->addWidget(range_);
    layout->addLayout(controls);
    // The pole pattern: the file's, or one of the standard ones for this view.
    auto* patterns = new QHBoxLayout;
    patterns->addWidget(new QLabel(QStringLiteral("Распределение полюсов:"), this));
    formChoice_ = new QComboBox(this);
    formChoice_->setObjectName(QStringLiteral("formChoice"));
    formChoice_->addItem(QStringLiteral("как в файле"));
    for (const modalsynth::PoleForm form : {modalsynth::PoleForm::Binomial, modalsynth::PoleForm::Butterworth,
                                            modalsynth::PoleForm::Itae, modalsynth::PoleForm::Bessel}) {
        const std::string_view name = modalsynth::kPoleFormNames[static_cast<std::size_t>(form)];
        formChoice_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                             static_cast<int>(form));
    }
    connect(formChoice_, &QComboBox::currentIndexChanged, this, [this] { Request(requestedAlfa_); });
    patterns->addWidget(formChoice_);
    compareForms_ = new QPushButton(QStringLiteral("Сравнить формы"), this);
    compareForms_->setObjectName(QStringLiteral("compareForms"));
    connect(compareForms_, &QPushButton::clicked, this, [this] {
        if (!design_)
            return;
        if (formsWindow_ == nullptr)
            formsWindow_ = new FormsWindow(this);
        formsWindow_->Compare(*design_);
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
    // The reason a typed alfa is not taken, in a line of its own that is
    // always there, so nothing moves when it appears.
    alfaProblem_ = new QLabel(this);
    alfaProblem_->setObjectName(QStringLiteral("alfaProblem"));
    alfaProblem_->setStyleSheet(QStringLiteral("color: #b00000"));
    alfaProblem_->setMinimumHeight(alfaProblem_->fontMetrics().height());
    layout->addWidget(alfaProblem_);
    parametersLine_ = new QLabel(this);
    parametersLine_->setObjectName(QStringLiteral("parametersLine"));
    parametersLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(parametersLine_);

    auto* limit = new QHBoxLayout;
    u0LimitLine_ = new QLabel(this);
    u0LimitLine_->setObjectName(QStringLiteral("u0LimitLine"));
    limit->addWidget(u0LimitLine_, 1);
    checksProgress_ = AttachJobProgress(this, checksRunner_.Runs(), [this] {
        checksRunner_.Cancel();
        u0LimitLine_->setText(QStringLiteral("umax = u0: расчет остановлен"));
        eulerLine_->setText(QStringLiteral("Моделирование: проверка остановлена"));
    });
    limit->addWidget(checksProgress_);
    openLimit_ = new QPushButton(QStringLiteral("Открыть этот расчет"), this);
    openLimit_->setObjectName(QStringLiteral("openU0Limit"));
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
    overlays_ = new ResponseOverlayControls(*response_, this);
    response->addWidget(overlays_);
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
    for (QLabel* line : {alfaProblem_, parametersLine_, u0LimitLine_, eulerLine_, status_}) {
        line->setWordWrap(true);
        line->setTextFormat(Qt::PlainText);
    }
    layout->addWidget(status_);

    chartMenu_ = AttachChartMenu(this, responseView_,
                                 [this](const QString& extension) { return ResponsePictureName(shownAlfa_, extension); });
    QAction* reportItem = chartMenu_->addAction(QStringLiteral("Отчёт…"), this, [this] {
        if (const auto design = RequestedDesign())
            emit ReportRequested(*design);
    });
    reportItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    reportItem->setShortcutContext(Qt::WindowShortcut);
    addAction(reportItem);

    connect(slider_, &QSlider::valueChanged, this, [this](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= sweptAlfas_.size())
            return;
        const float alfa = sweptAlfas_[static_cast<std::size_t>(index)];
        SetAlfaText(alfa);
        ShowAlfaProblem({});
        Request(alfa);
    });
    connect(alfaEdit_, &QLineEdit::returnPressed, this, &ResponseWindow::TypedAlfa);
    connect(openLimit_, &QPushButton::clicked, this, [this] {
        if (checks_ && checks_->u0LimitAlfa) {
            const auto alfa = static_cast<float>(*checks_->u0LimitAlfa);
            SetAlfaText(alfa);
            ShowAlfaProblem({});
            MoveSliderTo(alfa);
            Request(alfa);
        }
    });
    connect(&checksRunner_, &SweepChecksRunner::Ready, this, &ResponseWindow::ShowChecks);
    connect(&checksRunner_, &SweepChecksRunner::Failed, this, [this](const QString& reason) {
        u0LimitLine_->setText(QStringLiteral("umax = u0: не вычислено (%1)").arg(reason));
        eulerLine_->setText(QStringLiteral("Моделирование: проверка не выполнена (%1)").arg(reason));
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ResponseWindow::FileChanged);
    // An atomic save replaces the file: the folder sees it come back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!watcher_.files().contains(PathToQt(parameterFile_)) && std::filesystem::exists(parameterFile_))
            FileChanged();
    });
}

ResponseWindow::~ResponseWindow() = default;

void ResponseWindow::ShowDesign(const std::filesystem::path& file, float alfa)
{
    parameterFile_ = file;
    Watch();
    ReadParameters();
    SetAlfaText(alfa);
    ShowAlfaProblem({});
    Request(alfa);
    MoveSliderTo(alfa);
}

void ResponseWindow::ParametersSaved(const std::filesystem::path& file)
{
    parameterFile_ = file;
    Watch();
    ReadParameters();
    Request(requestedAlfa_);
}

void ResponseWindow::ReadParameters()
{
    try {
        snapshot_ = std::make_shared<const modalsynth::ParameterSnapshot>(modalsynth::ReadParameterSnapshot(parameterFile_));
    } catch (const std::exception&) {
        snapshot_.reset();
        status_->setText(QStringLiteral("Файл параметров не читается: ") +
                         QString::fromStdString(modalsynth::FailureReason(std::current_exception())));
        SetResultsCurrent(false);
    }
}

std::optional<modalsynth::analysis::Design> ResponseWindow::RequestedDesign() const
{
    if (!design_)
        return std::nullopt;
    modalsynth::analysis::Design design = *design_;
    design.settings = overlays_->Settings();
    return design;
}

void ResponseWindow::Watch()
{
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    KeepInputs(this, {parameterFile_});
    // Qt's watcher takes UTF-8 paths only: a file whose path is not is read
    // anew when the editor saves it, not when it changes on disk.
    if (!PathReachesQt(parameterFile_))
        return;
    if (std::filesystem::exists(parameterFile_))
        watcher_.addPath(PathToQt(parameterFile_));
    const std::filesystem::path folder = std::filesystem::absolute(parameterFile_).parent_path();
    if (std::filesystem::is_directory(folder))
        watcher_.addPath(PathToQt(folder));
}

void ResponseWindow::FileChanged()
{
    // A file replaced by a rename is no longer watched: watch it again.
    if (!watcher_.files().contains(PathToQt(parameterFile_)) && std::filesystem::exists(parameterFile_))
        watcher_.addPath(PathToQt(parameterFile_));
    if (shownCount_ > 0 || Busy()) {
        ReadParameters();
        Request(requestedAlfa_);
    }
}

void ResponseWindow::SetAlfaText(float alfa)
{
    alfaEdit_->setText(AlfaText(alfa, modalsynth::DecimalSeparator()));
}

// The slider stands at the swept alfa nearest to `alfa`, without computing it.
void ResponseWindow::MoveSliderTo(float alfa)
{
    if (sweptAlfas_.empty())
        return;
    const auto after = std::lower_bound(sweptAlfas_.begin(), sweptAlfas_.end(), alfa);
    auto nearest = after == sweptAlfas_.end() ? after - 1 : after;
    if (after != sweptAlfas_.begin() && after != sweptAlfas_.end() && alfa - *(after - 1) <= *after - alfa)
        nearest = after - 1;
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(nearest - sweptAlfas_.begin()));
}

void ResponseWindow::TakeSweep(const modalsynth::ModelParameters& model)
{
    sweptAlfas_ = modalsynth::analysis::SweptAlfas(model);
    const QSignalBlocker quiet(slider_);
    slider_->setEnabled(!sweptAlfas_.empty());
    slider_->setRange(0, std::max(0, static_cast<int>(sweptAlfas_.size()) - 1));
    range_->setText(QStringLiteral("[%1; %2), шаг %3: %4 знач.")
                        .arg(AlfaText(model.alfa1), AlfaText(model.alfa2), AlfaText(model.alfastep))
                        .arg(sweptAlfas_.size()));
}

void ResponseWindow::TypedAlfa()
{
    const QString text = alfaEdit_->text();
    const std::string separator = modalsynth::DecimalSeparator();
    const auto typed = modalsynth::TextToExtended(text.toStdString(), separator);
    if (text.trimmed().isEmpty()) {
        ShowAlfaProblem(QStringLiteral("Введите alfa: число больше 0"));
        return;
    }
    if (typed.status == modalsynth::RealStatus::NotNumber) {
        ShowAlfaProblem(QStringLiteral("«%1» — не число; десятичный разделитель: «%2»")
                            .arg(text, QString::fromStdString(separator)));
        return;
    }
    if (typed.status == modalsynth::RealStatus::OutOfRange || !std::isfinite(static_cast<float>(typed.value))) {
        ShowAlfaProblem(QStringLiteral("alfa = %1 вне диапазона 32-битных чисел (до 3,4·10^38)").arg(text.trimmed()));
        return;
    }
    if (!(typed.value > 0)) {
        ShowAlfaProblem(QStringLiteral("alfa должна быть больше 0"));
        return;
    }
    // The design computed is the typed alfa itself; the slider shows the
    // nearest swept one.
    const auto alfa = static_cast<float>(typed.value);
    ShowAlfaProblem({});
    MoveSliderTo(alfa);
    Request(alfa);
}

// An empty reason clears the mark; the results stay marked as not current
// until the design asked for is shown.
void ResponseWindow::ShowAlfaProblem(const QString& reason)
{
    alfaProblem_->setText(reason);
    alfaEdit_->setStyleSheet(reason.isEmpty() ? QString() : kProblemFrame);
    if (!reason.isEmpty())
        SetResultsCurrent(false);
}

void ResponseWindow::SetResultsCurrent(bool current)
{
    resultsCurrent_ = current;
    response_->MarkNotCurrent(!current);
    poleView_->chart()->setOpacity(current ? 1.0 : 0.4);
    report_->setStyleSheet(current ? QString() : QStringLiteral("color: #909090"));
    frequency_->MarkNotCurrent(!current);
    margins_->SetCurrentAlfa(shownCount_ > 0 ? std::optional(shownAlfa_) : std::nullopt, current);
}

void ResponseWindow::Request(float alfa)
{
    requestedAlfa_ = alfa;
    if (!snapshot_)
        return;  // the status says why
    std::optional<modalsynth::PoleForm> formChoice;
    if (formChoice_->currentIndex() > 0)
        formChoice = static_cast<modalsynth::PoleForm>(formChoice_->currentData().toInt());
    std::optional<modalsynth::ModelParameters> lastModel;
    if (design_)
        lastModel = design_->model;
    try {
        // The same read and pattern (a slider step): the model is kept, not read again.
        design_ = design_ && design_->snapshot == snapshot_ && design_->formChoice == formChoice
                      ? modalsynth::analysis::WithAlfa(*design_, alfa)
                      : modalsynth::analysis::MakeDesign(snapshot_, formChoice, alfa);
        design_->settings = overlays_->Settings();
    } catch (const std::exception&) {
        status_->setText(QStringLiteral("Файл параметров не читается: ") +
                         QString::fromStdString(modalsynth::FailureReason(std::current_exception())));
        SetResultsCurrent(false);
        return;
    }
    const modalsynth::analysis::Design& design = *design_;
    const modalsynth::ModelParameters& model = design.model;
    QString line = QStringLiteral("Файл: ") + ShownPath(parameterFile_);
    if (lastModel) {
        const QString changed = Differences(*lastModel, model);
        if (!changed.isEmpty())
            line += QStringLiteral(". Параметры изменены: ") + changed;
    }
    parametersLine_->setText(line);
    if (!lastModel || !SameSweep(*lastModel, model)) {
        TakeSweep(model);
        MoveSliderTo(alfa);
    }
    if (!lastModel || !SameParameters(*lastModel, model)) {
        checks_.reset();
        u0LimitLine_->setText(QStringLiteral("umax = u0: расчет…"));
        eulerLine_->setText(QStringLiteral("Моделирование: проверка…"));
        openLimit_->setEnabled(false);
        checksRunner_.Request(model);
        checksProgress_->Started();
        margins_->Request(design);
        if (formsWindow_ != nullptr && formsWindow_->isVisible())
            formsWindow_->Compare(design);
    }

    frequency_->Request(design);
    overlays_->Withdraw();
    status_->setText(QStringLiteral("Расчет для alfa = %1…").arg(AlfaText(alfa, modalsynth::DecimalSeparator())));
    runs_.Submit([design](std::stop_token stop) {
        auto curves = std::make_shared<CurveCollector>();
        modalsynth::analysis::DesignReport report =
            modalsynth::analysis::AnalyseDesign(design.model, design.alfa, curves.get(), stop);
        return Result{design, std::move(report), std::move(curves)};
    });
}

void ResponseWindow::Show(const RequestOutcome<Result>& outcome)
{
    ++shownCount_;
    // The overlays follow the nominal response of the latest alfa.
    overlays_->Request(*design_);
    if (!outcome.value) {
        ShowAlfaProblem(CoefficientFault(design_->alfa, outcome.failure));
        status_->clear();
        return;
    }
    const Result& result = *outcome.value;
    const modalsynth::ModelParameters& model = result.design.model;
    shownAlfa_ = result.design.alfa;
    shownModel_ = model;
    const modalsynth::analysis::DesignReport& report = result.report;
    response_->Clear(model.u0, AlfaText(shownAlfa_, modalsynth::DecimalSeparator()));
    response_->Show(result.curves->y, result.curves->z2, result.curves->u);
    poleMap_->Show(report);
    margins_->SetCurrentAlfa(shownAlfa_, alfaProblem_->text().isEmpty());
    report_->setPlainText(Lines(modalsynth::analysis::ReportLines(report)));
    shownDesign_ = modalsynth::analysis::StoreDesign(report, model.form, modalsynth::DesignShape(model),
                                                     StoredPoints(result.curves->y), StoredPoints(result.curves->u));
    // Current unless the field holds an alfa that was not taken.
    SetResultsCurrent(alfaProblem_->text().isEmpty());
    status_->clear();
}

void ResponseWindow::ShowChecks(std::shared_ptr<const modalsynth::analysis::SweepChecks> checks)
{
    checks_ = std::move(checks);
    u0LimitLine_->setText(QString::fromStdString(modalsynth::analysis::U0LimitLine(*checks_)));
    openLimit_->setEnabled(checks_->u0LimitAlfa.has_value());
    eulerLine_->setText(QString::fromStdString(modalsynth::analysis::EulerLine(*checks_, design_->model)));
}

void ResponseWindow::Remember()
{
    if (!shownDesign_ || !resultsCurrent_ || Busy()) {
        status_->setText(QStringLiteral("Запомнить можно только текущий расчет"));
        return;
    }
    stored_->Add(*shownDesign_);
}

void ResponseWindow::ShowStoredOverlays()
{
    std::vector<ResponseChart::Overlay> curves;
    std::vector<PoleMapChart::Overlay> poles;
    const std::vector<modalsynth::analysis::StoredDesign>& all = stored_->Designs().All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const modalsynth::analysis::StoredDesign& d = all[i];
        if (!d.visible)
            continue;
        const QString name = QString::fromStdString(d.name);
        const QColor colour = StoredDesignsPanel::Colour(i);
        ResponseChart::Overlay curve{name, colour, {}, {}};
        for (const auto& point : d.y)
            curve.y.append({point.t, point.value});
        for (const auto& point : d.u)
            curve.u.append({point.t, point.value});
        curves.push_back(std::move(curve));
        PoleMapChart::Overlay map{name, colour, {}, {}};
        for (const std::complex<double>& pole : d.designPoles)
            map.design.append({pole.real(), pole.imag()});
        for (const std::complex<double>& pole : d.truePoles)
            map.truePoles.append({pole.real(), pole.imag()});
        poles.push_back(std::move(map));
    }
    response_->ShowOverlays(curves);
    poleMap_->ShowOverlays(poles);
}

void ResponseWindow::ReopenStored(const modalsynth::analysis::StoredDesign& design)
{
    {
        // A standard pattern is chosen here; a custom one is the file's.
        const QSignalBlocker quiet(formChoice_);
        const int index = formChoice_->findData(static_cast<int>(design.form));
        formChoice_->setCurrentIndex(index < 0 ? 0 : index);
    }
    SetAlfaText(design.alfa);
    ShowAlfaProblem({});
    MoveSliderTo(design.alfa);
    Request(design.alfa);
}

void ResponseWindow::CopyChart()
{
    CopyChartPicture(responseView_);
}

void ResponseWindow::SaveChart(const std::filesystem::path& path, PictureFormat format)
{
    SaveChartPicture(this, responseView_, path, format);
}
