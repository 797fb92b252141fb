// A game on the headless backend for tests: the real window, created and painted once, with
// its effects collected instead of printed.
#pragma once

#include "platform/backends/headless/headless.h"
#include "platform/backends/headless_entry.h"
#include "core/yacht_window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class GameFixture : public ::testing::Test {
protected:
  void SetUp() override { Start(1); }
  void TearDown() override {
    App.reset();
    plat::ResetMessageQueue();
    plat::SetRecorder(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(Drive, ec);
  }

  void Start(int64_t seconds) {
    App.reset();
    plat::ResetMessageQueue();
    Drive = std::filesystem::temp_directory_path() /
            ("dm-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Drive);
    plat::SetDriveCRoot(Drive);
    auto backend = MakeBackend(seconds);
    Backend = backend.get();
    plat::SetBackend(std::move(backend));
    Effects.clear();
    plat::SetRecorder([this](const std::string& line) { Effects.push_back(line); });
    RegisterGameResources();
    App = std::make_unique<TYachtApp>();
    App->InitMainWindow();
    W = static_cast<TYachtWindow*>(App->GetMainWindow());
    W->Create();
    Pump();
  }

  // The backend a test runs on; a test that must act while a box is open brings its own.
  virtual std::unique_ptr<plat::HeadlessBackend> MakeBackend(int64_t seconds) {
    return std::make_unique<plat::HeadlessBackend>(seconds);
  }

  // Handles every waiting message and paint, as the loop would between two inputs.
  void Pump() {
    MSG msg;
    while (plat::PeekMessage(msg)) plat::DispatchMessage(msg);
  }

  void Click(int x, int y) {
    POINT p{x, y};
    W->EvLButtonDown(1, p);
    Pump();
  }
  void Command(UINT id) {
    PostMessage(W->GetHandle(), WM_COMMAND, id, 0);
    Pump();
  }
  // A new game with the given seating: 101 one player, 102 against the computer, 103 to 105
  // two to four players; every name dialog confirmed.
  void NewGame(int seating) {
    Backend->QueueDialog({IDOK, std::nullopt});
    Backend->QueueDialog({IDOK, std::to_string(seating)});
    for (int i = 0; i < 4; ++i) Backend->QueueDialog({IDOK, std::nullopt});
    Command(CM_PLAYNEWGAME);
  }
  // A message box as its record tells it (texts as UTF-8).
  struct ShownBox {
    std::string Text, Caption;
    unsigned Type = 0;
    size_t Index = 0; // its place among the effects
  };
  // The boxes shown since the effects were last cleared, in order.
  std::vector<ShownBox> Boxes() const {
    std::vector<ShownBox> out;
    for (size_t i = 0; i < Effects.size(); ++i) {
      nlohmann::json e = nlohmann::json::parse(Effects[i]);
      if (!e.contains("box")) continue;
      const nlohmann::json& b = e["box"];
      out.push_back({b["text"], b["caption"], b["type"], i});
    }
    return out;
  }
  bool SawBox(const std::string& text, const std::string& caption) const {
    for (const ShownBox& b : Boxes())
      if (b.Text == text && b.Caption == caption) return true;
    return false;
  }
  int BoxesCaptioned(const std::string& caption) const {
    int n = 0;
    for (const ShownBox& b : Boxes()) n += b.Caption == caption;
    return n;
  }
  bool SawCaption(const std::string& caption) const { return BoxesCaptioned(caption) > 0; }
  // The records of one kind (named by their first member), read back as JSON.
  std::vector<nlohmann::ordered_json> Records(const std::string& kind) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& line : Effects) {
      nlohmann::ordered_json e = nlohmann::ordered_json::parse(line);
      if (!e.empty() && e.begin().key() == kind) out.push_back(std::move(e));
    }
    return out;
  }
  // Whether one record is this record, member for member.
  bool SawRecord(const nlohmann::json& record) const {
    for (const auto& line : Effects)
      if (nlohmann::json::parse(line) == record) return true;
    return false;
  }
  // How many records have every member of `members`, each with its value.
  int CountRecords(const nlohmann::json& members) const {
    int n = 0;
    for (const auto& line : Effects) {
      const nlohmann::json e = nlohmann::json::parse(line);
      bool all = true;
      for (const auto& [key, value] : members.items())
        all = all && e.contains(key) && e[key] == value;
      n += all;
    }
    return n;
  }
  bool Saw(const std::string& fragment) const {
    for (const auto& e : Effects)
      if (e.find(fragment) != std::string::npos) return true;
    return false;
  }
  int DiceInCup() const {
    int n = 0;
    for (int i = 1; i <= NumDice; ++i) n += W->Dice[i].InCup;
    return n;
  }

  std::filesystem::path Drive;
  plat::HeadlessBackend* Backend = nullptr;
  std::unique_ptr<TYachtApp> App;
  TYachtWindow* W = nullptr;
  std::vector<std::string> Effects;
};
