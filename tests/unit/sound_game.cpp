// The game's sounds and music on the real window: which effect plays for a roll and when it is
// cut, the sound switch, the music's loop and its switches, and missing or broken files.
#include "game_fixture.h"
#include "platform/sound/wave.h"

#include <fstream>
#include <unistd.h>

namespace {

class Sound : public GameFixture {
protected:
  void ClickCup() { Click(80, 350); }
  void ClickDie(int i) {
    const TablePlace& p = W->TablePlaces[W->Dice[i].Place];
    Click(p.X + 25, p.Y + 25);
  }
  // The sound and music records, in order, as they were written.
  std::vector<std::string> Heard() const {
    std::vector<std::string> out;
    for (const auto& line : Effects) {
      const nlohmann::ordered_json e = nlohmann::ordered_json::parse(line);
      if (!e.empty() && (e.begin().key() == "sound" || e.begin().key() == "mci"))
        out.push_back(line);
    }
    return out;
  }
  int Count(const std::string& record) const {
    int n = 0;
    for (const auto& line : Effects) n += line == record;
    return n;
  }
  // The effects asked for, playable or not: the sound records with a mode.
  int EffectsAsked() const {
    int n = 0;
    for (const auto& e : Records("sound")) n += e.contains("mode");
    return n;
  }
  static constexpr const char* PlayFromStart =
      "{\"mci\":\"play\",\"device\":1,\"flags\":5,\"from\":0,\"result\":0}";
  std::string Effect(const char* name, const char* mode) {
    return std::string("{\"sound\":\"") + name + "\",\"mode\":\"" + mode + "\"}";
  }
  // Delivers the end of the piece and handles the notification it posts.
  void EndOfPiece() {
    plat::MciDeliverEndOfPiece();
    Pump();
  }
};

TEST_F(Sound, EachRollRattlesAndLandsWithTheSoundForItsNumberOfDice) {
  struct Case {
    int Dice;
    const char* Rattle;
    const char* Landing;
  };
  const Case cases[] = {{5, "rattle2.wav", "manydice.wav"},
                        {1, "rattle1.wav", "onedice.wav"},
                        {2, "rattle2.wav", "onedice.wav"},
                        {3, "rattle2.wav", "moredice.wav"},
                        {4, "rattle2.wav", "manydice.wav"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dice);
    NewGame(101);
    if (c.Dice < 5) {
      // Back into the cup for a second roll with that many dice.
      ClickCup();
      for (int i = 1; i <= c.Dice; ++i) ClickDie(i);
    }
    ASSERT_EQ(W->CupCount, c.Dice);
    Effects.clear();
    ClickCup();
    std::vector<std::string> expected = {Effect(c.Rattle, "async"), "{\"sound\":null,\"flags\":7}",
                                         Effect(c.Landing, "async"),
                                         "{\"sound\":null,\"flags\":0}"};
    EXPECT_EQ(Heard(), expected);
  }
}

TEST_F(Sound, ADieClickedIntoTheCupIsHeardToItsEndAndThePenOnlyWithSoundOn) {
  NewGame(101);
  ClickCup();
  auto wave = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto w = plat::ParseWave(bytes.data(), bytes.size());
    return w ? w->DurationMs() : 0u;
  };
  uint32_t dicecup = wave("dicecup.wav");
  ASSERT_GT(dicecup, 0u);

  Effects.clear();
  DWORD before = GetTickCount();
  ClickDie(1);
  EXPECT_EQ(GetTickCount() - before, 3u * 50 + dicecup); // the flight's pauses, then the sound
  EXPECT_EQ(Heard(), std::vector<std::string>{Effect("dicecup.wav", "sync")});

  Command(CM_SOUNDOFF);
  Effects.clear();
  before = GetTickCount();
  ClickDie(2);
  ClickCup();
  Click(400, RowTop(CatChoice) + 5);
  // Only the stops, which do not ask the switch; no effect and no pause after the score.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"{\"sound\":null,\"flags\":7}",
                                               "{\"sound\":null,\"flags\":0}"}));
  EXPECT_EQ(EffectsAsked(), 0);
  EXPECT_NE(W->ScoreSheets[1].Scores[CatChoice], -1);

  Command(CM_SOUNDON);
  Effects.clear();
  ClickCup();
  Click(400, RowTop(CatOnes) + 5);
  EXPECT_EQ(Count(Effect("pen.wav", "async")), 1);
}

TEST_F(Sound, TheMusicStartsAgainFromItsBeginningEachTimeItEnds) {
  // The first paint opened and started it.
  EXPECT_EQ(Heard(), (std::vector<std::string>{
                         "{\"mci\":\"open\",\"flags\":8706,\"type\":\"sequencer\",\"element\":"
                         "\"zelvo.mid\",\"result\":0,\"device\":1}",
                         "{\"mci\":\"play\",\"device\":1,\"flags\":5,\"from\":0,\"result\":0}"}));
  EXPECT_EQ(W->MusicDevice, 1u);
  for (int loop = 0; loop < 3; ++loop) {
    Effects.clear();
    EndOfPiece();
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "{\"mci\":\"notify\",\"device\":1,\"code\":1}",
                           "{\"mci\":\"play\",\"device\":1,\"flags\":5,\"from\":0,\"result\":0}"}));
  }
  EXPECT_FALSE(W->IsWaitingForNotification());
}

TEST_F(Sound, MusicOffClosesEveryDeviceAndALaterEndDoesNothing) {
  Effects.clear();
  Command(CM_MUSICOFF);
  EXPECT_EQ(W->MusicOn, 0);
  EXPECT_EQ(W->MusicDevice, 1u); // keeps its old number
  EXPECT_EQ(Heard(), (std::vector<std::string>{
                         "{\"mci\":\"notify\",\"device\":1,\"code\":4}",
                         "{\"mci\":\"close\",\"device\":65535,\"flags\":2,\"result\":0}"}));
  Effects.clear();
  EndOfPiece();
  // Even a notification that was already on its way finds the music off.
  PostMessage(W->GetNotifyWindow(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 1);
  Pump();
  EXPECT_EQ(Heard(), std::vector<std::string>{});

  Command(CM_MUSICON);
  EXPECT_EQ(CountRecords({{"mci", "open"}}), 1);
  EXPECT_EQ(Count(PlayFromStart), 1);
  EXPECT_EQ(Records("box").size(), 0u);
}

TEST_F(Sound, MusicOnWhileItPlaysRestartsItOnOneDeviceWithoutAnError) {
  for (int i = 0; i < 2; ++i) {
    Effects.clear();
    Command(CM_MUSICON);
    EXPECT_EQ(Records("box").size(), 0u);
    EXPECT_EQ(CountRecords({{"mci", "close"}, {"device", 1}}), 1);
    EXPECT_EQ(CountRecords({{"mci", "open"}}), 1);
    EXPECT_EQ(CountRecords({{"mci", "open"}, {"result", 0}, {"device", 1}}), 1);
    EXPECT_EQ(Count(PlayFromStart), 1);
    // The cut-short play's notification starts nothing more.
    EXPECT_EQ(CountRecords({{"mci", "play"}}), 1);
  }
  // One stream: one end, one restart.
  Effects.clear();
  EndOfPiece();
  EXPECT_EQ(CountRecords({{"mci", "play"}}), 1);
  EXPECT_EQ(CountRecords({{"mci", "notify"}}), 1);
}

// A game started in a folder of broken or missing files.
class BrokenFiles : public Sound {
protected:
  void SetUp() override {
    Home = std::filesystem::current_path();
    Dir = std::filesystem::temp_directory_path() /
          ("dm-sound-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Dir);
    Prepare();
    std::filesystem::current_path(Dir);
    Start(1);
  }
  void TearDown() override {
    Sound::TearDown();
    std::filesystem::current_path(Home);
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  virtual void Prepare() {}
  void Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(Dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> Read(const char* name) {
    std::ifstream in(Home / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }
  std::filesystem::path Home, Dir;
};

using NothingThere = BrokenFiles;

TEST_F(NothingThere, TwoMciErrorBoxesThenTheGameGoesOnSilently) {
  std::vector<ShownBox> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.Caption, "MCI Error") << b.Text;
    EXPECT_EQ(b.Type, static_cast<unsigned>(MB_ICONEXCLAMATION)) << b.Text;
  }
  EXPECT_EQ(W->MusicDevice, 0u);
  NewGame(101);
  Effects.clear();
  ClickCup();
  // Every effect is asked for and none can play.
  EXPECT_EQ(CountRecords({{"playable", false}}), 2);
  EXPECT_EQ(EffectsAsked(), 2);
  EXPECT_EQ(W->CupCount, 0);
}

class CutFiles : public BrokenFiles {
protected:
  void Prepare() override {
    // Cut inside the samples, cut inside the header, garbage, and a header that claims far
    // more than there is.
    auto rattle = Read("rattle2.wav");
    rattle.resize(rattle.size() / 2);
    Write("rattle2.wav", rattle);
    auto landing = Read("manydice.wav");
    landing.resize(30);
    Write("manydice.wav", landing);
    std::vector<uint8_t> garbage(4000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
    Write("dicecup.wav", garbage);
    auto pen = Read("pen.wav");
    for (int i = 40; i < 44; ++i) pen[i] = 0xFF; // the data chunk's size
    Write("pen.wav", pen);
  }
};

TEST_F(CutFiles, ACutOrGarbageSoundStaysSilent) {
  NewGame(101);
  Effects.clear();
  ClickCup();
  ClickDie(1);
  Click(400, RowTop(CatChoice) + 5);
  for (const char* name : {"rattle2.wav", "manydice.wav", "dicecup.wav", "pen.wav"})
    EXPECT_EQ(CountRecords({{"sound", name}}), 1) << name;
  EXPECT_EQ(CountRecords({{"playable", false}}), 4);
}

} // namespace
