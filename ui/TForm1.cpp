// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm1.h"

#include "charts/chart_picture.h"

#include "engine/error_text.h"
#include "model/exceptions.h"
#include "analysis/design.h"
#include "params/parameter_reading.h"
#include "params/parameter_snapshot.h"
#include "model/sweep_step.h"
#include "ui/kept_inputs.h"
#include "ui/user_guide.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>
#include <memory>

namespace {

// Where the window opens: its outer top-left corner on the screen.
constexpr QPoint kStoredPosition(252, 362);

// The caption of Button1 while a sweep runs.
const QString kStopCaption = QStringLiteral("Остановить");

// Shows one of the tool's own windows above the others, with the focus.
void BringUp(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

std::unique_ptr<Ui::TForm1> SetUpUi(QWidget* form)
{
    auto ui = std::make_unique<Ui::TForm1>();
    ui->setupUi(form);
    return ui;
}

}  // namespace

// The sweep's checkpoints: its output so far goes to the window in a batch,
// and a stop asked for by the button, Esc or a close request ends it.
class TForm1::SweepPump : public modalsynth::EventPump {
public:
    SweepPump(QueuedOutput& output, const std::atomic<bool>& stop) : output_(output), stop_(stop) {}
    void Checkpoint() override { output_.Send(); }
    void Waiting() override { output_.Send(); }
    bool StopRequested() const override { return stop_; }

private:
    QueuedOutput& output_;
    const std::atomic<bool>& stop_;
};

TForm1::TForm1(modalsynth::ParameterLocation parameters, QWidget* parent,
               std::unique_ptr<MessagePresenter> presenter,
               std::function<std::unique_ptr<EditorDialogs>()> editorDialogs)
    : QWidget(parent),
      ui_(SetUpUi(this)),
      parameters_(std::move(parameters)),
      editorDialogs_(std::move(editorDialogs)),
      presenter_(presenter ? std::move(presenter) : std::make_unique<BoxPresenter>()),
      log_(ui_->Memo1),
      chart_(std::make_unique<ModalChart>(ui_->Chart1->chart())),
      output_(*this, log_, *chart_),
      engine_(parameters_.file, output_)
{
    KeepInputs(this, {parameters_.file, parameters_.saveTo});
    connect(&sweepChecks_, &SweepChecksRunner::Ready, this, [this](auto checks) { chart_->ShowSweepChecks(*checks); });

    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->addAction(ui_->N1);
    popupMenu1_->addAction(ui_->N2);
    // Items beyond the two copies stand below a separator.
    popupMenu1_->addSeparator();
    QAction* responseItem = popupMenu1_->addAction(QStringLiteral("Переходный процесс…"), this,
                                                   [this] { OpenResponseWindow(); });
    responseItem->setObjectName(QStringLiteral("ResponseItem"));
    ui_->Chart1->viewport()->installEventFilter(this);
    QAction* parametersItem = popupMenu1_->addAction(QStringLiteral("Параметры…"), this, &TForm1::OpenParameterEditor);
    parametersItem->setObjectName(QStringLiteral("ParametersItem"));
    parametersItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    parametersItem->setShortcutContext(Qt::WindowShortcut);
    addAction(parametersItem);
    // The report of the sweep's optimum (known by the last sweep, for the file's name).
    reports_ = new ReportSaver(this, nullptr);
    QAction* reportItem = popupMenu1_->addAction(QStringLiteral("Отчёт…"), this, [this] {
        RunHandler([this] {
            const bool known = !sweepRunning_ && engine_.sweepOptimum;
            // The report's one read of the file; its alfa is the sweep's optimum.
            const auto snapshot = std::make_shared<const modalsynth::ParameterSnapshot>(
                modalsynth::ReadParameterSnapshot(parameters_.file));
            reports_->Save({modalsynth::analysis::MakeDesign(snapshot, std::nullopt, 0), false, std::nullopt, {}},
                           known ? std::optional(engine_.sweepOptimum->alfa) : std::nullopt);
        });
    });
    reportItem->setObjectName(QStringLiteral("ReportItem"));
    reportItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    reportItem->setShortcutContext(Qt::WindowShortcut);
    addAction(reportItem);
    // The user guide, last in the menu.
    popupMenu1_->addAction(AddUserGuideAction(this, presenter_.get()));

    stopShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopShortcut_->setEnabled(false);
    connect(stopShortcut_, &QShortcut::activated, this, &TForm1::StopSweep);

    // The layout is stored for a client area of the form's designed size.
    chartHeight_ = ui_->Chart1->height();
    memoTop_ = ui_->Memo1->y();
    memoBottomMargin_ = height() - ui_->Memo1->geometry().bottom() - 1;

    // Values of the file that are not read show at once, over the log, which stays as it is.
    unreadBar_ = new UnreadValuesBar(this);
    connect(unreadBar_, &UnreadValuesBar::VisibilityChanged, this, &TForm1::LayOutLog);
    connect(unreadBar_, &UnreadValuesBar::DetailsRequested, this, [this] {
        std::string details;
        for (const std::string& line : unreadBar_->Warnings())
            details += (details.empty() ? "" : "\n") + line;
        presenter_->ShowMessage(details);
    });
    connect(unreadBar_, &UnreadValuesBar::FixRequested, this, [this] {
        // The editor's rewrite into the regional spelling, saved at once.
        OpenParameterEditor();
        if (editor_ != nullptr && editor_->Document().CanRewriteInRegionalFormat()) {
            editor_->RewriteInRegionalFormat();
            editor_->Save();
        }
    });
    unreadBar_->Watch(parameters_.file);
    LayOutLog();
    move(kStoredPosition);
    ui_->Button1->setFocus();
}

TForm1::~TForm1()
{
    // The sweep's thread uses the engine and the output: it ends first.
    if (sweep_.joinable()) {
        stopRequested_ = true;
        sweep_.join();
    }
}

template <typename Handler>
void TForm1::RunHandler(Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        ShowError(std::current_exception());
    }
}

void TForm1::ShowError(std::exception_ptr error)
{
    // What the command logged before it failed shows first.
    output_.Deliver();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        presenter_->ShowError(modalsynth::ErrorBoxText(known.what()));
    } catch (...) {
        presenter_->ShowError(modalsynth::ErrorBoxText("Неизвестная ошибка"));
    }
}

void TForm1::Button2Click()
{
    if (sweepRunning_)
        return;
    RunHandler([this] {
        engine_.SetParameterFile(parameters_.file);
        if (engine_.CoefficientCommand(ui_->Edit1->text().toStdString(), *presenter_))
            designAlfa_ = engine_.alfa;
    });
}

void TForm1::Button1Click()
{
    if (sweepRunning_) {
        StopSweep();
        return;
    }
    RunHandler([this] { StartSweep(); });
}

void TForm1::StopSweep()
{
    stopRequested_ = true;
}

// Nothing may change the parameters or alfa under a running sweep: Button2 is
// off, and Button1 only stops it, until FinishSweep.
void TForm1::StartSweep()
{
    engine_.SetParameterFile(parameters_.file);
    stopRequested_ = false;
    // The checks of an earlier sweep must not paint over this one.
    sweepChecks_.Cancel();
    sweep_ = std::thread([this] {
        SweepPump events(output_, stopRequested_);
        // Summarises the points on their way, for the marks of the limit u0.
        modalsynth::analysis::SummarisingChart chart(sweptUmax_);
        std::exception_ptr fault;
        try {
            engine_.SweepCommand(chart, events);
        } catch (...) {
            fault = std::current_exception();
        }
        const auto& optimum = engine_.sweepOptimum;
        const modalsynth::analysis::SweepSummary summary =
            chart.Summary(optimum ? std::optional(optimum->alfa) : std::nullopt);
        // Dropped with the window, should it go first; its destructor joins.
        QMetaObject::invokeMethod(this, [this, fault, summary] { FinishSweep(fault, summary); }, Qt::QueuedConnection);
    });
    sweepRunning_ = true;
    focusBeforeSweep_ = QApplication::focusWidget();
    button1Caption_ = ui_->Button1->text();
    ui_->Button1->setText(kStopCaption);
    ui_->Button2->setEnabled(false);
    stopShortcut_->setEnabled(true);
}

void TForm1::FinishSweep(std::exception_ptr fault, const modalsynth::analysis::SweepSummary& summary)
{
    sweep_.join();
    output_.Deliver();
    chart_->Publish();
    stopShortcut_->setEnabled(false);
    ui_->Button1->setText(button1Caption_);
    ui_->Button2->setEnabled(true);
    if (focusBeforeSweep_)
        focusBeforeSweep_->setFocus();
    sweepRunning_ = false;
    const modalsynth::ModelParameters& model = engine_.Parameters();
    swept_ = {model.alfa1, model.alfastep, chart_->PointCount(0)};
    if (engine_.sweepOptimum) {
        chart_->MarkOptimum(engine_.sweepOptimum->alfa, engine_.sweepOptimum->e);
        chart_->ShowLimit(summary);
        designAlfa_ = engine_.sweepOptimum->alfa;
    }
    sweepChecks_.Request(engine_.Parameters(), sweptUmax_.Take());
    if (fault)
        ShowError(fault);
    if (closePending_)
        close();
}

void TForm1::Chart1ContextPopup(const QPoint& mousePos)
{
    RunHandler([&] { popupMenu1_->exec(ui_->Chart1->mapToGlobal(mousePos)); });
}

void TForm1::N1Click()
{
    RunHandler([this] { QGuiApplication::clipboard()->setImage(RenderChartImage(ui_->Chart1)); });
}

void TForm1::N2Click()
{
    RunHandler([this] { QGuiApplication::clipboard()->setImage(grab().toImage()); });
}

void TForm1::OpenParameterEditor()
{
    RunHandler([this] {
        if (editor_ == nullptr) {
            editor_ = new ParameterEditor(parameters_, this, editorDialogs_ ? editorDialogs_() : nullptr);
            editor_->setAttribute(Qt::WA_DeleteOnClose);
            // The next command reads the file saved.
            connect(editor_, &ParameterEditor::FileSaved, this, [this](const std::filesystem::path& file) {
                RunHandler([&] {
                    parameters_ = file;
                    KeepInputs(this, {parameters_.file});
                    unreadBar_->Watch(parameters_.file);
                    if (response_ != nullptr)
                        response_->ParametersSaved(file);
                });
            });
        }
        BringUp(editor_);
    });
}

void TForm1::OpenResponseWindow(std::optional<float> alfa)
{
    RunHandler([&] {
        modalsynth::ModelParameters model;
        modalsynth::ReadModelParameters(parameters_.file, model);
        if (response_ == nullptr) {
            response_ = new ResponseWindow(this);
            response_->setAttribute(Qt::WA_DeleteOnClose);
            connect(response_, &ResponseWindow::ReportRequested, this,
                    [this](const modalsynth::analysis::Design& design) {
                        // The view's stored designs go into its report.
                        RunHandler([&] {
                            reports_->Save({design, true, std::nullopt, response_->Stored()->Designs().All()}, design.alfa);
                        });
                    });
        }
        response_->ShowDesign(parameters_.file, alfa.value_or(designAlfa_.value_or(model.alfa1)));
        BringUp(response_);
    });
}

std::optional<float> TForm1::NearestSweptAlfa(double alfa) const
{
    // The sweep's own 32-bit accumulation, so the alfa found is one it ran.
    std::optional<float> nearest;
    float swept = swept_.alfa1;
    for (std::size_t i = 0; i < swept_.count; ++i) {
        if (!nearest || std::fabs(swept - alfa) < std::fabs(*nearest - alfa))
            nearest = swept;
        swept = modalsynth::NextSweepAlfa(swept, swept_.alfastep);
    }
    return nearest;
}

// A double click on the sweep chart opens the design of the nearest swept alfa.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->Chart1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        const QPointF value = ui_->Chart1->chart()->mapToValue(click->position(), chart_->Series(0));
        if (const std::optional<float> alfa = NearestSweptAlfa(value.x()))
            OpenResponseWindow(alfa);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ui_->Chart1->setGeometry(0, 0, width(), chartHeight_);
    LayOutLog();
}

void TForm1::LayOutLog()
{
    int top = memoTop_;
    if (unreadBar_ != nullptr && !unreadBar_->isHidden()) {
        const int barHeight = unreadBar_->heightForWidth(width()) > 0 ? unreadBar_->heightForWidth(width())
                                                                       : unreadBar_->sizeHint().height();
        unreadBar_->setGeometry(0, memoTop_, width(), barHeight);
        unreadBar_->raise();
        top += barHeight;
    }
    ui_->Memo1->setGeometry(0, top, width(), std::max(0, height() - top - memoBottomMargin_));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A sweep is stopped first; the window closes once it has ended.
    if (sweepRunning_) {
        StopSweep();
        closePending_ = true;
        event->ignore();
        return;
    }
    // Unsaved edits in the editor are not lost silently.
    if (editor_ != nullptr && editor_->isVisible() && !editor_->close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
