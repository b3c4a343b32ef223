#include "response_window.h"

#include "alfa_text.h"
#include "chart_menu.h"
#include "coefficients.h"
#include "exceptions.h"
#include "message_presenter.h"
#include "number_text.h"
#include "parameter_value_text.h"
#include "parameter_reading.h"
#include "parameter_table.h"
#include "report_text.h"
#include "shortest_text.h"
#include "step_response.h"
#include "swept_alfas.h"
#include "thinned_curve.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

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

QString FromPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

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
    return QString::fromStdString(modalsynth::analysis::ParameterValueText(spec, model));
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
QString CoefficientFault(float alfa, const std::exception_ptr& fault)
{
    QString what = QStringLiteral("ошибка вычисления");
    try {
        std::rethrow_exception(fault);
    } catch (const modalsynth::EZeroDivide&) {
        what = QStringLiteral("деление на ноль");
    } catch (const modalsynth::EOverflow&) {
        what = QStringLiteral("переполнение");
    } catch (const modalsynth::EInvalidOp&) {
        what = QStringLiteral("недопустимая операция");
    } catch (...) {
    }
    return QStringLiteral("При alfa = %1 коэффициенты Ke, b2, b1 не вычисляются: %2")
        .arg(AlfaText(alfa, modalsynth::DecimalSeparator()), what);
}

bool SameSweep(const modalsynth::ModelParameters& a, const modalsynth::ModelParameters& b)
{
    return a.alfa1 == b.alfa1 && a.alfa2 == b.alfa2 && a.alfastep == b.alfastep;
}

bool SameParameters(const modalsynth::ModelParameters& a, const modalsynth::ModelParameters& b)
{
    for (const modalsynth::ParameterSpec& spec : modalsynth::kParameterTable)
        if (spec.choice != nullptr ? a.*spec.choice != b.*spec.choice
            : spec.real != nullptr ? a.*spec.real != b.*spec.real
                                   : a.*spec.integer != b.*spec.integer)
            return false;
    return true;
}

}  // namespace

// What a job hands to the window's thread.
struct ResponseWindow::Result {
    unsigned generation;
    float alfa;
    modalsynth::ModelParameters model;
    std::shared_ptr<const modalsynth::analysis::DesignReport> report;  // empty when the coefficients faulted
    std::exception_ptr fault;
    std::shared_ptr<const CurveCollector> curves;
};

ResponseWindow::ResponseWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ResponseWindow"));
    setWindowTitle(QStringLiteral("Переходный процесс"));
    resize(900, 760);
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
        if (formsWindow_ == nullptr)
            formsWindow_ = new FormsWindow(this);
        formsWindow_->Compare(parameterFile_);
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
    openLimit_ = new QPushButton(QStringLiteral("Открыть этот расчет"), this);
    openLimit_->setObjectName(QStringLiteral("openU0Limit"));
    openLimit_->setEnabled(false);
    limit->addWidget(openLimit_);
    layout->addLayout(limit);
    eulerLine_ = new QLabel(this);
    eulerLine_->setObjectName(QStringLiteral("eulerLine"));
    layout->addWidget(eulerLine_);

    auto* charts = new QHBoxLayout;
    responseView_ = new QChartView(this);
    responseView_->setObjectName(QStringLiteral("responseChart"));
    responseView_->setMinimumSize(520, 340);
    response_ = std::make_unique<ResponseChart>(responseView_->chart());
    poleView_ = new QChartView(this);
    poleView_->setObjectName(QStringLiteral("poleMap"));
    poleView_->setMinimumSize(300, 320);
    poleMap_ = std::make_unique<PoleMapChart>(poleView_->chart());
    poleView_->viewport()->installEventFilter(this);
    dominantPoles_ = new QCheckBox(QStringLiteral("Доминирующие полюса"), this);
    dominantPoles_->setObjectName(QStringLiteral("dominantPoles"));
    connect(dominantPoles_, &QCheckBox::toggled, this, [this](bool dominant) {
        poleMap_->SetFit(dominant ? PoleMapChart::Fit::DominantPoles : PoleMapChart::Fit::AllPoles);
    });
    auto* poles = new QVBoxLayout;
    poles->addWidget(poleView_, 1);
    poles->addWidget(dominantPoles_);
    auto* response = new QVBoxLayout;
    response->addWidget(responseView_, 1);
    overlays_ = new ResponseOverlayControls(*response_, this);
    response->addWidget(overlays_);
    charts->addLayout(response, 3);
    charts->addLayout(poles, 2);
    // The response and the poles first; the frequency views on tabs beside.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("designTabs"));
    auto* responsePage = new QWidget(tabs_);
    charts->setContentsMargins(0, 0, 0, 0);
    responsePage->setLayout(charts);
    tabs_->addTab(responsePage, QStringLiteral("Переходный процесс"));
    frequency_ = new FrequencyPanel(tabs_);
    tabs_->addTab(frequency_, QStringLiteral("Частотные характеристики"));
    margins_ = new MarginsPanel(tabs_);
    tabs_->addTab(margins_, QStringLiteral("Запасы по alfa"));
    layout->addWidget(tabs_, 1);

    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QStringLiteral("report"));
    report_->setReadOnly(true);
    report_->setMinimumHeight(200);
    layout->addWidget(report_);
    stored_ = new StoredDesignsPanel(this);
    connect(stored_, &StoredDesignsPanel::Changed, this, &ResponseWindow::ShowStoredOverlays);
    connect(stored_, &StoredDesignsPanel::Reopen, this, &ResponseWindow::ReopenStored);
    layout->addWidget(stored_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(status_);

    chartMenu_ = AttachChartMenu(this, responseView_,
                                 [this](const QString& extension) { return ResponsePictureName(shownAlfa_, extension); });
    QAction* reportItem = chartMenu_->addAction(QStringLiteral("Отчёт…"), this, [this] { emit ReportRequested(shownAlfa_); });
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
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ResponseWindow::FileChanged);
    // An atomic save replaces the file: the folder sees it come back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!watcher_.files().contains(FromPath(parameterFile_)) && std::filesystem::exists(parameterFile_))
            FileChanged();
    });
}

ResponseWindow::~ResponseWindow() = default;

void ResponseWindow::ShowDesign(const std::filesystem::path& file, float alfa)
{
    parameterFile_ = file;
    Watch();
    SetAlfaText(alfa);
    ShowAlfaProblem({});
    Request(alfa);
    MoveSliderTo(alfa);
}

void ResponseWindow::ParametersSaved(const std::filesystem::path& file)
{
    parameterFile_ = file;
    Watch();
    Request(requestedAlfa_);
}

void ResponseWindow::Watch()
{
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    if (std::filesystem::exists(parameterFile_))
        watcher_.addPath(FromPath(parameterFile_));
    const std::filesystem::path folder = std::filesystem::absolute(parameterFile_).parent_path();
    if (std::filesystem::is_directory(folder))
        watcher_.addPath(FromPath(folder));
}

void ResponseWindow::FileChanged()
{
    // A file replaced by a rename is no longer watched: watch it again.
    if (!watcher_.files().contains(FromPath(parameterFile_)) && std::filesystem::exists(parameterFile_))
        watcher_.addPath(FromPath(parameterFile_));
    if (shownCount_ > 0 || Busy())
        Request(requestedAlfa_);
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
    modalsynth::ModelParameters model;
    try {
        modalsynth::ReadModelParameters(parameterFile_, model);
        if (formChoice_->currentIndex() > 0)
            model.form = static_cast<modalsynth::PoleForm>(formChoice_->currentData().toInt());
    } catch (const std::exception& error) {
        status_->setText(QStringLiteral("Файл параметров не читается: ") + QString::fromStdString(error.what()));
        SetResultsCurrent(false);
        return;
    }
    QString line = QStringLiteral("Файл: ") + FromPath(parameterFile_);
    if (lastModel_) {
        const QString changed = Differences(*lastModel_, model);
        if (!changed.isEmpty())
            line += QStringLiteral(". Параметры изменены: ") + changed;
    }
    parametersLine_->setText(line);
    if (!lastModel_ || !SameSweep(*lastModel_, model)) {
        TakeSweep(model);
        MoveSliderTo(alfa);
    }
    if (!lastModel_ || !SameParameters(*lastModel_, model)) {
        checks_.reset();
        u0LimitLine_->setText(QStringLiteral("umax = u0: расчет…"));
        eulerLine_->setText(QStringLiteral("Моделирование: проверка…"));
        openLimit_->setEnabled(false);
        checksRunner_.Request(model);
        margins_->Request(parameterFile_, model);
    }
    lastModel_ = model;

    frequency_->Request(model, alfa);
    overlays_->Withdraw();
    const unsigned generation = ++pendingGeneration_;
    status_->setText(QStringLiteral("Расчет для alfa = %1…").arg(AlfaText(alfa, modalsynth::DecimalSeparator())));
    runner_.Submit([this, generation, alfa, model](std::stop_token stop) {
        Result result{generation, alfa, model, nullptr, nullptr, nullptr};
        auto curves = std::make_shared<CurveCollector>();
        try {
            result.report = std::make_shared<modalsynth::analysis::DesignReport>(
                modalsynth::analysis::AnalyseDesign(model, alfa, curves.get(), stop));
        } catch (const modalsynth::RunCancelled&) {
            return;  // a newer alfa has come
        } catch (const std::exception&) {
            result.fault = std::current_exception();
        }
        result.curves = std::move(curves);
        QMetaObject::invokeMethod(this, [this, result] { Show(result); }, Qt::QueuedConnection);
    });
}

void ResponseWindow::Show(const Result& result)
{
    if (result.generation < shownGeneration_)
        return;
    shownGeneration_ = result.generation;
    ++shownCount_;
    const bool latest = !Busy();
    // The overlays follow the nominal response of the latest alfa.
    if (latest)
        overlays_->Request(result.model, result.alfa);
    if (!result.report) {
        if (latest) {
            ShowAlfaProblem(CoefficientFault(result.alfa, result.fault));
            status_->clear();
        }
        return;
    }
    shownAlfa_ = result.alfa;
    shownModel_ = result.model;
    const modalsynth::analysis::DesignReport& report = *result.report;
    response_->Clear(result.model.u0, AlfaText(result.alfa, modalsynth::DecimalSeparator()));
    response_->Show(result.curves->y, result.curves->z2, result.curves->u);
    poleMap_->Show(report);
    margins_->SetCurrentAlfa(result.alfa, alfaProblem_->text().isEmpty());
    report_->setPlainText(Lines(modalsynth::analysis::ReportLines(report)));
    shownDesign_ = modalsynth::analysis::StoreDesign(report, result.model.form, modalsynth::DesignShape(result.model),
                                                     StoredPoints(result.curves->y), StoredPoints(result.curves->u));
    if (latest) {
        // Current unless the field holds an alfa that was not taken.
        SetResultsCurrent(alfaProblem_->text().isEmpty());
        status_->clear();
    }
}

void ResponseWindow::ShowChecks(std::shared_ptr<const modalsynth::analysis::SweepChecks> checks)
{
    checks_ = std::move(checks);
    u0LimitLine_->setText(QString::fromStdString(modalsynth::analysis::U0LimitLine(*checks_)));
    openLimit_->setEnabled(checks_->u0LimitAlfa.has_value());
    eulerLine_->setText(QString::fromStdString(modalsynth::analysis::EulerLine(*checks_, *lastModel_)));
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

bool ResponseWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == poleView_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // One notch (120) zooms by a quarter.
        poleMap_->ZoomAt(poleView_->mapToScene(wheel->position().toPoint()),
                         std::pow(1.25, wheel->angleDelta().y() / 120.0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
