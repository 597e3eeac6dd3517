#include "platform/HeadlessWindow.h"
#include "platform/UserMessages.h"
#include "shell/ClientController.h"
#include "shell/CommandIds.h"
#include "support/TempDir.h"
#include "wavegen/GwfWriter.h"
#include "wavegen/SavWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

wavegen::SavChannel Channel(uint8_t index) {
    wavegen::SavChannel channel;
    channel.index = index;
    channel.codes.assign(700, int16_t(128 + 20 * index));
    return channel;
}

// One frame per entry of `frames`, each with the listed channel indices.
std::string WriteSav(const TempDir& dir, const std::string& name,
                     const std::vector<std::vector<uint8_t>>& frames) {
    wavegen::SavDescription description;
    for (const auto& indices : frames) {
        wavegen::SavFrame frame;
        for (const uint8_t index : indices) {
            frame.channels.push_back(Channel(index));
        }
        description.frames.push_back(frame);
    }
    const std::string path = dir.File(name);
    std::string error;
    EXPECT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    return path;
}

class ClientControllerTest : public ::testing::Test {
protected:
    ClientControllerTest() : window(860, 500), client(messages) {
        window.SetMessageHandler([this](uint32_t message, WPARAM wParam, LPARAM lParam) {
            return client.WindowProc(message, wParam, lParam);
        });
    }
    void Attach() {
        client.OnFirstResize(&window, 860, 500);
        window.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(860, 500));
    }
    bool Enabled(int32_t id) const { return client.QueryCommand(id).enabled; }
    bool Checked(int32_t id) const { return client.QueryCommand(id).checked; }
    // The check mark of a context-menu item (at the top level or in the channel submenu).
    bool PopupChecked(int32_t id) const {
        for (const PopupItem& item : client.BuildPopup()) {
            for (const PopupItem& entry :
                 item.kind == PopupItem::Kind::Submenu ? item.items : std::vector<PopupItem>{item}) {
                if (entry.kind == PopupItem::Kind::Command && entry.id == id) {
                    return entry.checked;
                }
            }
        }
        ADD_FAILURE() << "no context-menu item " << id;
        return false;
    }

    // What a drag across the plot does in the view shown: zoom the traces, move a cursor, or nothing. The
    // view then shows the whole record again, so the next drag starts alike.
    enum class DragEffect { Zoomed, MovedCursor, Nothing };
    DragEffect Drag() {
        WaveView* view = client.Analysis().GetCurrentView();
        const IndexRange before = view->ReferenceTrace()->IndexWindow();
        const int32_t cursor1 = view->Cursors().Cursor1().StartPoint().x;
        const int32_t cursor2 = view->Cursors().Cursor2().StartPoint().x;
        window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(200, 150));
        window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(400, 250));
        window.SendMessage(WM_LBUTTONUP, 0, MakeLParam(400, 250));
        DragEffect effect = DragEffect::Nothing;
        if (!(view->ReferenceTrace()->IndexWindow() == before)) {
            effect = DragEffect::Zoomed;
        } else if (view->Cursors().Cursor1().StartPoint().x != cursor1 ||
                   view->Cursors().Cursor2().StartPoint().x != cursor2) {
            effect = DragEffect::MovedCursor;
        }
        view->Refresh(view->ShownChannels(), true);
        return effect;
    }
    // The menus, the toolbar, the context menu and a drag all agree on the mouse mode.
    void ExpectMode(MouseMode mode, const char* step) {
        SCOPED_TRACE(step);
        const bool zoom = mode == MouseMode::Zoom;
        EXPECT_EQ(Checked(cmd::kZoomMode), zoom);
        EXPECT_EQ(Checked(cmd::kMeasureMode), !zoom);
        EXPECT_EQ(PopupChecked(cmd::kPopupZoomMode), zoom);
        EXPECT_EQ(PopupChecked(cmd::kPopupMeasureMode), !zoom);
        EXPECT_EQ(Drag(), zoom ? DragEffect::Zoomed : DragEffect::MovedCursor);
    }

    TempDir dir;
    RecordingUserMessages messages;
    HeadlessWindow window;
    ClientController client;
};

TEST(ClientControllerClassify, ExtensionsDecideTheFileType) {
    const std::pair<const char*, FileType> cases[] = {
        {"/data/a.sav", FileType::Waveform}, {"/data/a.DAT", FileType::Waveform},
        {"/data/a.rec", FileType::Replay},   {"/data/a.Uwr", FileType::Replay},
        {"/data/a.wf", FileType::None},      {"/data/a.wfr", FileType::None},
        {"/data/noext", FileType::None},     {"/data.sav/noext", FileType::None},
        {"/data/a.sav.txt", FileType::None},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(ClientController::ClassifyFile(path), type) << path;
    }
}

TEST_F(ClientControllerTest, WithoutAFileOnlyOpenAboutAndExitAreEnabled) {
    Attach();
    for (const int32_t id : {cmd::kOpen, cmd::kAbout, cmd::kExit}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    for (const int32_t id :
         {cmd::kFileInfo, cmd::kExport, cmd::kViewOriginal, cmd::kViewFft, cmd::kZoomX, cmd::kZoomReset,
          cmd::kMeasure, cmd::kAnalysisFft, cmd::kFilter, cmd::kPlay, cmd::kStop, cmd::kPause,
          cmd::kFrameCounter, cmd::kSavePicture, cmd::kCopyPicture}) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(client.Execute(id)) << id;
    }
    // The context menu still offers the frame information.
    const std::vector<PopupItem> popup = client.BuildPopup();
    ASSERT_EQ(popup.size(), 1u);
    EXPECT_EQ(popup[0].id, cmd::kPopupFrameInfo);
    EXPECT_EQ(popup[0].text, "View current frame info");
    EXPECT_EQ(ClientController::FrameInfoTitle(-1, -1), "Cur frame info(0/-1)");
}

TEST_F(ClientControllerTest, AWaveformFileEnablesTheViewsAndTitlesTheWindow) {
    Attach();
    std::string title = "unset";
    client.SetTitleCallback([&](const std::string& text) { title = text; });
    const std::string path = WriteSav(dir, "two.sav", {{0, 2}});
    ASSERT_TRUE(client.Open(path));
    EXPECT_EQ(title, "[Wave analysis] " + path);
    EXPECT_TRUE(Enabled(cmd::kViewOriginal));
    EXPECT_TRUE(Checked(cmd::kViewOriginal));
    EXPECT_FALSE(Enabled(cmd::kViewFft));          // no spectrum yet
    EXPECT_FALSE(Enabled(cmd::kViewFilterSingle)); // no filter yet
    EXPECT_TRUE(Checked(cmd::kMeasureMode));
    EXPECT_FALSE(Enabled(cmd::kPlay));

    // Zoom commands: the check follows the kind and the mouse mode; zoom mode returns to the last kind.
    ASSERT_TRUE(client.Execute(cmd::kZoomY));
    EXPECT_TRUE(Checked(cmd::kZoomY));
    EXPECT_TRUE(Checked(cmd::kZoomMode));
    EXPECT_EQ(client.Analysis().TimeView().GetZoomAxis(), ZoomAxis::Y);
    ASSERT_TRUE(client.Execute(cmd::kMeasureMode));
    EXPECT_FALSE(Checked(cmd::kZoomY));
    EXPECT_EQ(client.Analysis().GetMouseMode(), MouseMode::Measure);
    ASSERT_TRUE(client.Execute(cmd::kZoomReset));
    EXPECT_TRUE(Checked(cmd::kZoomReset));
    ASSERT_TRUE(client.Execute(cmd::kZoomMode));
    EXPECT_EQ(client.Analysis().TimeView().GetZoomAxis(), ZoomAxis::Y);

    // A spectrum enables its view; a new load clears it again.
    client.OnFftAccepted(0);
    EXPECT_TRUE(Enabled(cmd::kViewFft));
    EXPECT_TRUE(Checked(cmd::kViewFft));
    EXPECT_TRUE(Checked(cmd::kAnalysisFft));
    client.OnFilterAccepted(FilterType::LowPass, 10.0f, 1.0f, {}, {});
    EXPECT_TRUE(Enabled(cmd::kViewFilterSingle));
    EXPECT_TRUE(Checked(cmd::kViewFilterContrast));
    ASSERT_TRUE(client.Execute(cmd::kViewFilterSingle));
    EXPECT_TRUE(Checked(cmd::kViewFilterSingle));
    ASSERT_TRUE(client.Open(path));
    EXPECT_FALSE(Enabled(cmd::kViewFft));
    EXPECT_FALSE(Enabled(cmd::kViewFilterContrast));
}

TEST_F(ClientControllerTest, TheModeChosenHoldsInEveryViewAndAcrossLoads) {
    // Measure mode is checked from the start, before the window first sizes.
    EXPECT_TRUE(Checked(cmd::kMeasureMode));
    EXPECT_FALSE(Checked(cmd::kZoomMode));
    Attach();
    const std::string path = WriteSav(dir, "one.sav", {{0}});
    ASSERT_TRUE(client.Open(path));
    ExpectMode(MouseMode::Measure, "a fresh window measures");

    // Zoom mode chosen in the spectrum view holds in the original view it switches back to.
    client.OnFftAccepted(0);
    ASSERT_TRUE(client.Execute(cmd::kZoomX));
    EXPECT_TRUE(Checked(cmd::kZoomX));
    ExpectMode(MouseMode::Zoom, "spectrum, zoom in x");
    ASSERT_TRUE(client.Execute(cmd::kViewOriginal));
    EXPECT_TRUE(Checked(cmd::kZoomX));
    EXPECT_EQ(client.Analysis().TimeView().GetZoomAxis(), ZoomAxis::X);
    ExpectMode(MouseMode::Zoom, "back in the original view");
    // And across loading another file.
    ASSERT_TRUE(client.Open(path));
    ExpectMode(MouseMode::Zoom, "after another load");

    // Measure mode from the context menu holds in the spectrum view.
    ASSERT_TRUE(client.Execute(cmd::kPopupMeasureMode));
    client.OnFftAccepted(0);
    ExpectMode(MouseMode::Measure, "spectrum after measure mode");
    // Zoom reset is zoom mode everywhere, on the axis chosen last.
    ASSERT_TRUE(client.Execute(cmd::kZoomY));
    ASSERT_TRUE(client.Execute(cmd::kMeasureMode));
    ASSERT_TRUE(client.Execute(cmd::kZoomReset));
    EXPECT_TRUE(Checked(cmd::kZoomReset));
    EXPECT_FALSE(Checked(cmd::kZoomY));
    ASSERT_TRUE(client.Execute(cmd::kViewOriginal));
    EXPECT_EQ(client.Analysis().TimeView().GetZoomAxis(), ZoomAxis::Y);
    ExpectMode(MouseMode::Zoom, "original view after zoom reset in the spectrum");
}

// One step of what a user does, for the tables of check marks below.
enum class UserStep {
    Load,         // loads the two-channel file again
    PopupCh1,     // the context menu's "CH1"
    PopupCh2,     // the context menu's "CH2"
    PopupAll,     // the context menu's "All"
    FftOk,        // Analysis > FFT, OK
    FilterOk,     // Analysis > Filter, OK
    ViewOriginal, // View > Original, and so on
    ViewContrast,
    ViewSingle,
    ViewFft,
};

// The view commands in the order of the view indicator's values.
constexpr int32_t kViewCommands[] = {cmd::kViewOriginal, cmd::kViewFft, cmd::kViewFilterContrast,
                                     cmd::kViewFilterSingle};

TEST_F(ClientControllerTest, ViewAndChannelMarksChangeOnlyThroughTheirCommands) {
    Attach();
    const std::string path = WriteSav(dir, "two.sav", {{0, 1}});
    const auto run = [&](UserStep step) {
        switch (step) {
        case UserStep::Load:
            ASSERT_TRUE(client.Open(path));
            break;
        case UserStep::PopupCh1:
            ASSERT_TRUE(client.Execute(cmd::kPopupChannelBase));
            break;
        case UserStep::PopupCh2:
            ASSERT_TRUE(client.Execute(cmd::kPopupChannelBase + 1));
            break;
        case UserStep::PopupAll:
            ASSERT_TRUE(client.Execute(cmd::kPopupAll));
            break;
        case UserStep::FftOk:
            client.OnFftAccepted(0);
            break;
        case UserStep::FilterOk:
            client.OnFilterAccepted(FilterType::LowPass, 10.0f, 1.0f, {}, {});
            break;
        case UserStep::ViewOriginal:
            client.Execute(cmd::kViewOriginal);
            break;
        case UserStep::ViewContrast:
            client.Execute(cmd::kViewFilterContrast);
            break;
        case UserStep::ViewSingle:
            client.Execute(cmd::kViewFilterSingle);
            break;
        case UserStep::ViewFft:
            client.Execute(cmd::kViewFft);
            break;
        }
    };
    struct Case {
        const char* what;
        std::vector<UserStep> steps;
        ViewChoice view;            // the view indicator: which View command is checked
        bool viewEnabled;           // whether that command is enabled
        int32_t checkedItem;        // the context menu's checked channel item
        ChannelChoice shownChannel; // what the workspace then shows alone (or all)
    };
    const int32_t ch1 = cmd::kPopupChannelBase;
    const int32_t ch2 = cmd::kPopupChannelBase + 1;
    const int32_t all = cmd::kPopupAll;
    const Case cases[] = {
        {"a load", {UserStep::Load}, ViewChoice::Original, true, all, ChannelChoice::All()},
        {"CH2", {UserStep::Load, UserStep::PopupCh2}, ViewChoice::Original, true, ch2, ChannelChoice::One(1)},
        {"CH2, then All",
         {UserStep::Load, UserStep::PopupCh2, UserStep::PopupAll},
         ViewChoice::Original,
         true,
         all,
         ChannelChoice::All()},
        // The filter shows every channel again; the context menu keeps the channel chosen last.
        {"CH2, Filter OK",
         {UserStep::Load, UserStep::PopupCh2, UserStep::FilterOk},
         ViewChoice::FilterContrast,
         true,
         ch2,
         ChannelChoice::All()},
        // The original view shows every channel again; the mark stays.
        {"CH2, View Original",
         {UserStep::Load, UserStep::PopupCh2, UserStep::ViewOriginal},
         ViewChoice::Original,
         true,
         ch2,
         ChannelChoice::All()},
        {"CH2, FFT OK",
         {UserStep::Load, UserStep::PopupCh2, UserStep::FftOk},
         ViewChoice::Spectrum,
         true,
         ch2,
         ChannelChoice::All()},
        {"CH1 in the spectrum, View Original",
         {UserStep::Load, UserStep::FftOk, UserStep::PopupCh1, UserStep::ViewOriginal},
         ViewChoice::Original,
         true,
         ch1,
         ChannelChoice::All()},
        {"Filter OK, Filter(Single), FFT OK, View Filter(Contrast)",
         {UserStep::Load, UserStep::FilterOk, UserStep::ViewSingle, UserStep::FftOk, UserStep::ViewContrast},
         ViewChoice::FilterContrast,
         true,
         all,
         ChannelChoice::All()},
        {"Filter OK, then View FFT while no spectrum exists: nothing changes",
         {UserStep::Load, UserStep::FilterOk, UserStep::ViewFft},
         ViewChoice::FilterContrast,
         true,
         all,
         ChannelChoice::All()},
        // A load changes the file type and the done flags only: the view's mark stays, disabled; the new
        // context menu checks "All".
        {"FFT shown, then a load",
         {UserStep::Load, UserStep::FftOk, UserStep::Load},
         ViewChoice::Spectrum,
         false,
         all,
         ChannelChoice::All()},
        {"Filter(Single) shown, then a load",
         {UserStep::Load, UserStep::FilterOk, UserStep::ViewSingle, UserStep::Load},
         ViewChoice::FilterSingle,
         false,
         all,
         ChannelChoice::All()},
        {"CH2, then a load",
         {UserStep::Load, UserStep::PopupCh2, UserStep::Load},
         ViewChoice::Original,
         true,
         all,
         ChannelChoice::All()},
        {"FFT shown, a load, View Original",
         {UserStep::Load, UserStep::FftOk, UserStep::Load, UserStep::ViewOriginal},
         ViewChoice::Original,
         true,
         all,
         ChannelChoice::All()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from a fresh load in the original view.
        client.Execute(cmd::kViewOriginal);
        for (const UserStep step : c.steps) {
            run(step);
        }
        EXPECT_EQ(client.ViewIndicator(), c.view);
        for (size_t v = 0; v < std::size(kViewCommands); ++v) {
            EXPECT_EQ(Checked(kViewCommands[v]), static_cast<ViewChoice>(v) == c.view) << kViewCommands[v];
        }
        EXPECT_EQ(Enabled(kViewCommands[static_cast<size_t>(c.view)]), c.viewEnabled);
        for (const int32_t item : {ch1, ch2, all}) {
            EXPECT_EQ(PopupChecked(item), item == c.checkedItem) << item;
        }
        EXPECT_EQ(client.CheckedChannel(),
                  c.checkedItem == all ? ChannelChoice::All() : ChannelChoice::One(c.checkedItem - ch1));
        EXPECT_EQ(client.Analysis().GetCurrentView()->ShownChannels(), c.shownChannel);
    }
}

TEST_F(ClientControllerTest, AFailedSpectrumStillChecksItsView) {
    Attach();
    // A file whose only channel has no samples: nothing to transform.
    wavegen::SavDescription description;
    description.frames.resize(1);
    description.frames[0].channels.push_back(Channel(0));
    description.frames[0].channels[0].codes.clear();
    const std::string path = dir.File("empty.sav");
    std::string error;
    ASSERT_TRUE(wavegen::WriteSavFile(description, path, error)) << error;
    ASSERT_TRUE(client.Open(path));

    client.OnFftAccepted(0);
    ASSERT_EQ(messages.Boxes().size(), 1u);
    EXPECT_EQ(messages.Boxes()[0].text, "Data error,  FFT disabled!");
    // The marks follow the command; the workspace keeps the view it had.
    EXPECT_TRUE(Checked(cmd::kViewFft));
    EXPECT_FALSE(Checked(cmd::kViewOriginal));
    EXPECT_TRUE(Checked(cmd::kAnalysisFft));
    EXPECT_TRUE(client.FftDone());
    EXPECT_EQ(client.Analysis().GetCurrentView(), &client.Analysis().TimeView());
    EXPECT_EQ(client.Analysis().ViewMode(), ViewKind::Original);
}

// Going to a frame (a min or max of the statistics double-clicked) shows that frame's own traces in the
// time view, whatever view was shown: the spectrum and the filtered traces were computed from the frame
// that was on screen, so they are not shown beside another one and their views wait for a new computation.
TEST_F(ClientControllerTest, GoingToAFrameShowsItsOwnTracesInTheTimeView) {
    Attach();
    const std::string path = WriteSav(dir, "frames.sav", {{0, 1}, {0, 1}, {0, 1}});
    const struct {
        const char* view;
        void (*show)(ClientController&);
    } cases[] = {
        {"original", [](ClientController&) {}},
        {"spectrum", [](ClientController& c) { c.OnFftAccepted(0); }},
        {"filter (contrast)",
         [](ClientController& c) { c.OnFilterAccepted(FilterType::LowPass, 10.0f, 1.0f, {}, {}); }},
        {"filter (single)",
         [](ClientController& c) {
             c.OnFilterAccepted(FilterType::LowPass, 10.0f, 1.0f, {}, {});
             c.Execute(cmd::kViewFilterSingle);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_TRUE(client.Open(path));
        c.show(client);
        ASSERT_TRUE(client.ShowFrame(2));
        WaveformAnalysis& analysis = client.Analysis();
        EXPECT_EQ(analysis.GetCurrentView(), &analysis.TimeView());
        EXPECT_TRUE(Checked(cmd::kViewOriginal));
        EXPECT_EQ(analysis.TimeView().CurrentFrameIndex(), 2u);
        EXPECT_EQ(client.Counter().Text(), "3");
        const WDFrame& frame = analysis.Document().frames[2];
        ASSERT_EQ(analysis.TimeView().DisplayedTraces().size(), frame.channels.size());
        for (const RenderChannel* trace : analysis.TimeView().DisplayedTraces()) {
            const WDChannel* channel = trace->Channel();
            EXPECT_TRUE(channel >= frame.channels.data() &&
                        channel < frame.channels.data() + frame.channels.size())
                << "a trace of the frame gone to, not a filtered copy of another";
        }
        EXPECT_FALSE(Enabled(cmd::kViewFft));
        EXPECT_FALSE(Enabled(cmd::kViewFilterContrast));
        EXPECT_FALSE(Enabled(cmd::kViewFilterSingle));
    }
}

// Before any file, and after a first load that fails: the indicators keep their initial values.
TEST_F(ClientControllerTest, MarksAtStartUpAndAfterAFailedFirstLoad) {
    const auto expectInitialMarks = [this](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(client.ViewIndicator(), ViewChoice::Original);
        EXPECT_TRUE(Checked(cmd::kViewOriginal));
        for (const int32_t id : {cmd::kViewFilterContrast, cmd::kViewFilterSingle, cmd::kViewFft}) {
            EXPECT_FALSE(Checked(id)) << id;
            EXPECT_FALSE(Enabled(id)) << id;
        }
        EXPECT_TRUE(Checked(cmd::kMeasure));
        EXPECT_FALSE(Checked(cmd::kAnalysisFft));
        EXPECT_FALSE(Checked(cmd::kFilter));
        EXPECT_TRUE(Checked(cmd::kMeasureMode));
        EXPECT_FALSE(Checked(cmd::kZoomMode));
        EXPECT_FALSE(Checked(cmd::kZoomX));
        EXPECT_FALSE(Checked(cmd::kZoomReset));
        EXPECT_EQ(client.CheckedChannel(), ChannelChoice::All());
    };
    expectInitialMarks("before the window sizes");
    Attach();
    expectInitialMarks("start-up");
    // A file of the wrong format: its load fails with a message.
    const std::string bad = dir.File("bad.sav");
    ASSERT_TRUE(WriteBytes(bad, std::string(200, 'x')));
    EXPECT_FALSE(client.Open(bad));
    EXPECT_FALSE(messages.Empty());
    expectInitialMarks("after a failed first load");
    EXPECT_FALSE(client.Open(dir.File("missing.sav")));
    expectInitialMarks("after a missing file");
}

TEST_F(ClientControllerTest, PopupChannelItemsCarryTheChannelsOwnNumbers) {
    Attach();
    // Channels CH1 and CH3: the items read "CH1" and "CH3", and the second selects channel index 2.
    ASSERT_TRUE(client.Open(WriteSav(dir, "gap.sav", {{0, 2}})));
    std::vector<PopupItem> popup = client.BuildPopup();
    ASSERT_GE(popup.size(), 2u);
    ASSERT_EQ(popup[0].kind, PopupItem::Kind::Submenu);
    EXPECT_EQ(popup[0].text, "CH");
    ASSERT_EQ(popup[0].items.size(), 4u);
    EXPECT_EQ(popup[0].items[0].text, "CH1");
    EXPECT_EQ(popup[0].items[1].text, "CH3");
    EXPECT_EQ(popup[0].items[1].id, cmd::kPopupChannelBase + 1);
    EXPECT_EQ(popup[0].items[2].kind, PopupItem::Kind::Separator);
    EXPECT_EQ(popup[0].items[3].text, "All");
    EXPECT_TRUE(popup[0].items[3].checked);

    ASSERT_TRUE(client.Execute(cmd::kPopupChannelBase + 1));
    EXPECT_EQ(client.Analysis().SelectedChannel(), ChannelChoice::One(2));
    popup = client.BuildPopup();
    EXPECT_TRUE(popup[0].items[1].checked);
    EXPECT_FALSE(popup[0].items[0].checked);
    EXPECT_FALSE(popup[0].items[3].checked);
    // Ids past the channel items (and below them) select nothing.
    EXPECT_FALSE(client.Execute(cmd::kPopupChannelBase + 2));
    EXPECT_FALSE(client.Execute(cmd::kPopupChannelBase - 1));
    EXPECT_EQ(client.Analysis().SelectedChannel(), ChannelChoice::One(2));
    ASSERT_TRUE(client.Execute(cmd::kPopupAll));
    EXPECT_EQ(client.Analysis().SelectedChannel(), ChannelChoice::All());

    // The rest of the menu for a waveform file: modes, export and frame information.
    std::vector<int32_t> ids;
    for (const PopupItem& item : popup) {
        if (item.kind == PopupItem::Kind::Command) {
            ids.push_back(item.id);
        }
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{cmd::kPopupMeasureMode, cmd::kPopupZoomMode, cmd::kExport,
                                         cmd::kPopupFrameInfo}));
    // One channel: no channel submenu.
    ASSERT_TRUE(client.Open(WriteSav(dir, "one.sav", {{1}})));
    EXPECT_NE(client.BuildPopup()[0].kind, PopupItem::Kind::Submenu);
}

// A general wave file may number a channel -1 (its index is a signed byte): choosing that channel shows it
// alone, as any other; -1 is a channel's number here, not a stand-in for "all channels".
TEST_F(ClientControllerTest, AChannelNumberedMinusOneIsAChannelLikeAnyOther) {
    Attach();
    wavegen::GwfDescription file;
    wavegen::GwfFrame frame;
    for (const int8_t index : {int8_t{-1}, int8_t{1}}) {
        wavegen::GwfChannel channel;
        channel.index = index;
        for (int k = 0; k < 700; ++k) {
            channel.codes.push_back(
                static_cast<int16_t>(128 + (k % 50 < 25 ? 40 : -40) * (index < 0 ? 1 : 2)));
        }
        frame.channels.push_back(channel);
    }
    file.frames.push_back(frame);
    const std::string path = dir.File("minus.wf");
    ASSERT_TRUE(WriteBytes(path, wavegen::GwfBytes(file)));
    ASSERT_TRUE(client.Open(path));
    ASSERT_EQ(client.Analysis().TimeView().DisplayedTraces().size(), 2u);
    std::vector<PopupItem> popup = client.BuildPopup();
    ASSERT_EQ(popup[0].kind, PopupItem::Kind::Submenu);
    ASSERT_EQ(popup[0].items.size(), 4u);
    EXPECT_FALSE(popup[0].items[0].checked) << "the channel numbered -1 is not checked as if it were All";
    EXPECT_TRUE(popup[0].items[3].checked);

    ASSERT_TRUE(client.Execute(cmd::kPopupChannelBase));
    EXPECT_EQ(client.Analysis().SelectedChannel(), ChannelChoice::One(-1));
    const auto& shown = client.Analysis().TimeView().DisplayedTraces();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->ChannelIndex(), -1);
    popup = client.BuildPopup();
    EXPECT_TRUE(popup[0].items[0].checked);
    EXPECT_FALSE(popup[0].items[1].checked);
    EXPECT_FALSE(popup[0].items[3].checked);
}

// A picture shows whatever the view shows: any loaded file, also a replay while it plays.
TEST_F(ClientControllerTest, PicturesNeedOnlyALoadedFile) {
    Attach();
    const struct {
        const char* name;
        bool play;
    } cases[] = {{"one.sav", false}, {"three.rec", false}, {"three.rec", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.play ? " playing" : ""));
        ASSERT_TRUE(client.Open(WriteSav(dir, c.name, {{0}, {0}, {0}})));
        if (c.play) {
            ASSERT_TRUE(client.Execute(cmd::kPlay));
        }
        EXPECT_TRUE(Enabled(cmd::kSavePicture));
        EXPECT_TRUE(Enabled(cmd::kCopyPicture));
        if (c.play) {
            ASSERT_TRUE(client.Execute(cmd::kStop));
        }
    }
}

TEST_F(ClientControllerTest, ReplayCommandsFollowTheReplayState) {
    Attach();
    const std::string path = WriteSav(dir, "three.rec", {{0}, {0}, {0}});
    std::string title;
    client.SetTitleCallback([&](const std::string& text) { title = text; });
    ASSERT_TRUE(client.Open(path));
    EXPECT_EQ(title, "[Wave replay] " + path);
    EXPECT_EQ(client.Counter().Maximum(), 3);
    EXPECT_EQ(client.Counter().Text(), "1");
    EXPECT_TRUE(Enabled(cmd::kPlay));
    EXPECT_FALSE(Enabled(cmd::kStop));
    EXPECT_FALSE(Enabled(cmd::kViewOriginal));
    EXPECT_TRUE(Enabled(cmd::kExport));
    // No channel items for replay files: export and frame information only.
    std::vector<PopupItem> popup = client.BuildPopup();
    ASSERT_EQ(popup.size(), 2u);
    EXPECT_EQ(popup[0].id, cmd::kExport);

    ASSERT_TRUE(client.Execute(cmd::kPlay));
    EXPECT_FALSE(Enabled(cmd::kPlay));
    EXPECT_TRUE(Enabled(cmd::kPause));
    // While playing the export and the frame information are greyed in the context menu.
    popup = client.BuildPopup();
    EXPECT_FALSE(popup[0].enabled);
    EXPECT_FALSE(popup[1].enabled);
    ASSERT_TRUE(window.FireTimer(WaveView::kReplayTimerId));
    EXPECT_EQ(client.Counter().Text(), "2");
    // Typing into the counter while playing moves nothing.
    client.OnFrameCounterEdited("3");
    EXPECT_EQ(client.Analysis().TimeView().CurrentFrameIndex(), 1u);

    ASSERT_TRUE(client.Execute(cmd::kPause));
    EXPECT_EQ(client.GetReplayState(), ReplayState::Paused);
    EXPECT_TRUE(Enabled(cmd::kPlay));
    struct Case {
        const char* typed;
        const char* shown;
        uint32_t frame;
    };
    const Case cases[] = {{"3", "3", 2},  {"0", "1", 0}, {"-4", "1", 0},
                          {"99", "3", 2}, {"x", "1", 0}, {"2", "2", 1}};
    for (const Case& c : cases) {
        client.OnFrameCounterEdited(c.typed);
        EXPECT_EQ(client.Counter().Text(), c.shown) << c.typed;
        EXPECT_EQ(client.Analysis().TimeView().CurrentFrameIndex(), c.frame) << c.typed;
    }
    ASSERT_TRUE(client.Execute(cmd::kPlay));
    ASSERT_TRUE(client.Execute(cmd::kStop));
    EXPECT_EQ(client.Counter().Text(), "1");
    EXPECT_EQ(client.GetReplayState(), ReplayState::Stopped);

    // A load while playing stops the replay, and the commands say so.
    ASSERT_TRUE(client.Execute(cmd::kPlay));
    ASSERT_TRUE(client.Open(path));
    EXPECT_EQ(client.GetReplayState(), ReplayState::Stopped);
    EXPECT_TRUE(Enabled(cmd::kPlay));
}

TEST_F(ClientControllerTest, FrameStepsMoveAStoppedOrPausedReplayOneFrame) {
    Attach();
    // Not without a recording.
    EXPECT_FALSE(Enabled(cmd::kNextFrame));
    ASSERT_TRUE(client.Open(WriteSav(dir, "one.sav", {{0}})));
    EXPECT_FALSE(Enabled(cmd::kNextFrame));
    EXPECT_FALSE(client.Execute(cmd::kNextFrame));

    ASSERT_TRUE(client.Open(WriteSav(dir, "three.rec", {{0}, {0}, {0}})));
    struct Step {
        int32_t command;
        uint32_t frame;
        const char* counter;
    };
    const Step steps[] = {
        {cmd::kPreviousFrame, 0, "1"}, // the first frame stays
        {cmd::kNextFrame, 1, "2"},     {cmd::kNextFrame, 2, "3"},
        {cmd::kNextFrame, 2, "3"}, // the last frame stays
        {cmd::kPreviousFrame, 1, "2"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(client.Execute(step.command));
        EXPECT_EQ(client.Analysis().TimeView().CurrentFrameIndex(), step.frame);
        EXPECT_EQ(client.Counter().Text(), step.counter);
    }
    // Space toggles: Play and Pause, which share it, are never enabled together; steps wait while it plays.
    for (const int32_t command : {cmd::kPlay, cmd::kPause, cmd::kPlay, cmd::kStop}) {
        ASSERT_TRUE(client.Execute(command));
        EXPECT_NE(Enabled(cmd::kPlay), Enabled(cmd::kPause)) << command;
        EXPECT_EQ(Enabled(cmd::kNextFrame), client.GetReplayState() != ReplayState::Playing) << command;
    }
    // Paused at a frame, a step goes on from there.
    ASSERT_TRUE(client.Execute(cmd::kPlay));
    ASSERT_TRUE(window.FireTimer(WaveView::kReplayTimerId));
    EXPECT_FALSE(client.Execute(cmd::kNextFrame));
    ASSERT_TRUE(client.Execute(cmd::kPause));
    ASSERT_TRUE(client.Execute(cmd::kNextFrame));
    EXPECT_EQ(client.Analysis().TimeView().CurrentFrameIndex(), 2u);
}

TEST_F(ClientControllerTest, AFailedOpenChangesNothing) {
    Attach();
    const std::string path = WriteSav(dir, "one.sav", {{0}});
    ASSERT_TRUE(client.Open(path));
    const std::string title = client.Title();
    EXPECT_FALSE(client.Open(dir.File("missing.rec")));
    EXPECT_EQ(client.Title(), title);
    EXPECT_EQ(client.GetFileType(), FileType::Waveform);
    EXPECT_TRUE(Enabled(cmd::kViewOriginal));
}

TEST_F(ClientControllerTest, TheCommandLineFileOpensOnTheTimer) {
    const std::string path = WriteSav(dir, "start.sav", {{0}});
    client.SetCommandLineFile(path);
    Attach();
    ASSERT_TRUE(window.HasTimer(ClientController::kCommandLineTimerId));
    EXPECT_EQ(window.Timers().at(ClientController::kCommandLineTimerId), 1000u);
    EXPECT_FALSE(client.Analysis().HasFile());
    ASSERT_TRUE(window.FireTimer(ClientController::kCommandLineTimerId));
    EXPECT_FALSE(window.HasTimer(ClientController::kCommandLineTimerId));
    EXPECT_TRUE(client.Analysis().HasFile());
    EXPECT_EQ(client.Title(), "[Wave analysis] " + path);
}

TEST(FrameCounterTest, ClampsTypedTextIntoTheRange) {
    FrameCounter counter;
    EXPECT_EQ(counter.Minimum(), 1);
    EXPECT_EQ(counter.Maximum(), 50);
    counter.SetRange(1, 7);
    EXPECT_EQ(counter.Text(), "1");
    const std::pair<const char*, const char*> cases[] = {
        {"5", "5"}, {"0", "1"}, {"8", "7"}, {"", "1"}, {"abc", "1"}, {"99999999999999", "7"}, {" 3", " 3"},
    };
    for (const auto& [typed, shown] : cases) {
        counter.SetText(typed);
        counter.Clamp();
        EXPECT_EQ(counter.Text(), shown) << typed;
    }
    counter.SetText("12abc");
    EXPECT_EQ(counter.Value(), 12);
}

} // namespace
