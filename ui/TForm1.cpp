#include "TForm1.h"

#include "chart_picture.h"

#include "error_text.h"
#include "exceptions.h"
#include "parameter_reading.h"
#include "sweep_step.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>

#include <chrono>
#include <cmath>

TForm1* Form1 = nullptr;

namespace {

// Where the window opens: its outer top-left corner on the screen.
constexpr QPoint kStoredPosition(252, 362);

// The caption of Button1 while a sweep runs.
const QString kStopCaption = QStringLiteral("Остановить");

// How often a sweep lets the window's events run: often enough to repaint,
// move and answer clicks smoothly, rarely enough to cost nothing per alfa.
constexpr std::chrono::milliseconds kEventInterval(10);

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

// Lets the window's events run during a sweep, at most once per kEventInterval,
// and passes on a stop asked for by the button, Esc or a close request.
class TForm1::SweepPump : public modalsynth::EventPump {
public:
    explicit SweepPump(const TForm1& form) : form_(form) {}
    void ProcessPendingEvents() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_)
            return;
        next_ = now + kEventInterval;
        QCoreApplication::processEvents();
    }
    bool StopRequested() const override { return form_.stopRequested_; }

private:
    const TForm1& form_;
    std::chrono::steady_clock::time_point next_{};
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
      engine_(parameters_.file, log_)
{
    chart_ = std::make_unique<ModalChart>(ui_->Chart1->chart());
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

    stopShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopShortcut_->setEnabled(false);
    connect(stopShortcut_, &QShortcut::activated, this, [this] { stopRequested_ = true; });

    // The layout is stored for a client area of the form's designed size.
    chartHeight_ = ui_->Chart1->height();
    memoTop_ = ui_->Memo1->y();
    memoBottomMargin_ = height() - ui_->Memo1->geometry().bottom() - 1;
    move(kStoredPosition);
    ui_->Button1->setFocus();
}

TForm1::~TForm1() = default;

template <typename Handler>
void TForm1::RunHandler(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        presenter_->ShowError(modalsynth::ErrorBoxText(error.what()));
    }
}

void TForm1::Button2Click()
{
    RunHandler([this] {
        if (engine_.CoefficientCommand(ui_->Edit1->text().toStdString(), *presenter_))
            designAlfa_ = engine_.alfa;
    });
}

void TForm1::Button1Click()
{
    if (sweepRunning_) {
        stopRequested_ = true;
        return;
    }
    RunSweep();
    if (closePending_)
        close();
}

void TForm1::RunSweep()
{
    // Nothing may change the parameters or alfa under a running sweep:
    // Button2 is off and Button1 only stops it until it returns, on every path.
    struct SweepGuard {
        TForm1& form;
        QPointer<QWidget> focused = QApplication::focusWidget();  // disabling a button moves it
        const QString caption = form.ui_->Button1->text();
        explicit SweepGuard(TForm1& f) : form(f)
        {
            form.sweepRunning_ = true;
            form.stopRequested_ = false;
            form.ui_->Button1->setText(kStopCaption);
            form.ui_->Button2->setEnabled(false);
            form.stopShortcut_->setEnabled(true);
        }
        ~SweepGuard()
        {
            form.chart_->Publish();
            form.stopShortcut_->setEnabled(false);
            form.ui_->Button1->setText(caption);
            form.ui_->Button2->setEnabled(true);
            if (focused)
                focused->setFocus();
            form.sweepRunning_ = false;
        }
    };
    SweepGuard guard(*this);
    SweepPump events(*this);
    RunHandler([&] { engine_.SweepCommand(*chart_, events); });
    swept_ = {engine_.alfa1, engine_.alfastep, chart_->PointCount(0)};
    if (engine_.sweepOptimum) {
        chart_->MarkOptimum(engine_.sweepOptimum->alfa, engine_.sweepOptimum->e);
        designAlfa_ = engine_.sweepOptimum->alfa;
    }
    sweepChecks_.Request(engine_);
}

void TForm1::Chart1ContextPopup(const QPoint& mousePos)
{
    popupMenu1_->exec(ui_->Chart1->mapToGlobal(mousePos));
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
    if (editor_ == nullptr) {
        try {
            editor_ = new ParameterEditor(parameters_, this, editorDialogs_ ? editorDialogs_() : nullptr);
        } catch (const std::exception& error) {
            presenter_->ShowError(modalsynth::ErrorBoxText(error.what()));
            return;
        }
        editor_->setAttribute(Qt::WA_DeleteOnClose);
        connect(editor_, &ParameterEditor::FileSaved, this, [this](const std::filesystem::path& file) {
            parameters_ = file;
            engine_.SetParameterFile(file);
            if (response_ != nullptr)
                response_->ParametersSaved(file);
        });
    }
    BringUp(editor_);
}

void TForm1::OpenResponseWindow(std::optional<float> alfa)
{
    modalsynth::ModelParameters model;
    try {
        modalsynth::ReadModelParameters(parameters_.file, model);
    } catch (const std::exception& error) {
        presenter_->ShowError(modalsynth::ErrorBoxText(error.what()));
        return;
    }
    if (response_ == nullptr) {
        response_ = new ResponseWindow(this);
        response_->setAttribute(Qt::WA_DeleteOnClose);
    }
    response_->ShowDesign(parameters_.file, alfa.value_or(designAlfa_.value_or(model.alfa1)));
    BringUp(response_);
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
    ui_->Memo1->setGeometry(0, memoTop_, width(), std::max(0, height() - memoTop_ - memoBottomMargin_));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A sweep is stopped first; the window closes once it has returned.
    if (sweepRunning_) {
        stopRequested_ = true;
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
