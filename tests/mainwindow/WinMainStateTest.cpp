// The main window's shared state before anything writes it.

#include "mainwindow/WinMain.h"
#include "app/App.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(WinMainState, StartsEmptyWithItsSizedArrays) {
  const WinMainState s;
  const std::vector<qsizetype> emptyArrays{
      s.UserCpte.size(),    s.UserEmail.size(),   s.UserNameIn.size(),   s.UserPassIn.size(),  s.PassCrypt.size(),
      s.ServerPOP.size(),   s.PortIn.size(),      s.SecureSLin.size(),   s.SSLTypeIn.size(),   s.Include.size(),
      s.UserNameOut.size(), s.UserPassOut.size(), s.ServerSMTP.size(),   s.PortOut.size(),     s.SecureSLout.size(),
      s.SSLTypeOut.size(),  s.ModeSMTP.size(),    s.AuthentifOut.size(), s.SignaturEm.size(),  s.NbMessage.size(),
      s.EmailNo.size(),     s.EmailTHtml.size(),  s.EmailPText.size(),   s.EmailDestA.size(),  s.EmailDestCC.size(),
      s.EmailTaille.size(), s.EmailPJ.size(),     s.EmailDate.size(),    s.TampAlerte.size(),  s.DecHorTexte.size(),
      s.DecHorNbre.size(),  s.SonExt.size()};
  for (qsizetype n : emptyArrays) EXPECT_EQ(n, 0);
  EXPECT_EQ(s.MoisTexte, QStringList(12));
  EXPECT_EQ(s.MoisNbreT, QStringList(12));
  EXPECT_EQ(s.ThrListBoxM, QStringList(11));
  EXPECT_EQ(s.CpteActuel, 0);
  EXPECT_EQ(s.PtitRond, 0);
  EXPECT_FALSE(s.BtnReleverMessOn || s.BtnSupprMessOn || s.Connecte || s.LBmessSortDirAsc);
  EXPECT_TRUE(s.ThrText.isEmpty());
}

TEST(WinMainState, HoldsCountsBeyondSixteenBitsOnTheMainWindow) {
  App app;
  WinMain& w = WinMain::instance();
  // A mailbox of 40000 messages on a port above 32767.
  w.NbMessage.append(40000);
  w.PortIn.append(50995);
  w.NbTousMess = 40000;
  w.NoMessage = w.NbTousMess;
  EXPECT_EQ(WinMain::instance().NbMessage.last(), 40000);
  EXPECT_EQ(WinMain::instance().PortIn.last(), 50995);
  EXPECT_EQ(WinMain::instance().NoMessage, 40000);
}
