# Files that keep helpers of the same name as another file of their library
# in an anonymous namespace: the unity build compiles them on their own.
set(jux_unity_alone
  jux_controls platform/controls/Static.cpp
  jux_controls platform/controls/ComboBox.cpp
  jux_kernel platform/kernel/src/FindApi.cpp
  jux_net platform/net/WinInet.cpp
  jux_ui platform/user/src/DefWindowProc.cpp
  jux_ui platform/user/src/Messages.cpp
  jux_ui platform/user/src/WindowPos.cpp
  jux_contactlist app/contactlist/CContactListEvents.cpp
  jux_contactlist app/contactlist/CContactListModel.cpp
  jux_network app/core/network/src/CProxyHandshake.cpp
  jux_settings app/core/settings/src/CPropertyItem.cpp
  jux_settings app/core/settings/src/CSettingsManager.cpp
  jux_dialogs app/dialogs/src/CSearchDialog.cpp
  jux_dialogs app/dialogs/src/ControlHelpers.cpp
  jux_dialogs app/dialogs/src/SearchDialog.cpp
  jux_commondlg app/dialogs/common/CFontDialog.cpp
  jux_commondlg app/dialogs/common/CPaletteDialog.cpp
  jux_prefs app/prefs/CPreferencesSheet.cpp
  jux_msgwindow_parts app/messaging/window/CSmiliesBar.cpp
  jux_prefs app/prefs/HistoryPage.cpp
  jux_msgwindow_parts app/messaging/window/CTabWindow.cpp
  jux_controls platform/controls/Edit.cpp
  jux_ui platform/user/src/Input.cpp
  jux_ui platform/user/src/ScrollBars.cpp
  jux_ui platform/user/src/Windows.cpp
  jux_controls platform/controls/ListBox.cpp
  jux_ui platform/user/src/KeyboardHooks.cpp
  jux_ui platform/user/src/WindowData.cpp
  jux_controls platform/controls/ScrollBarControl.cpp
  jux_ui platform/user/src/Painting.cpp
  Jabber Jabber/pages/ExpertPage.cpp
  jux_vup_pages VupProtocol/pages/src/ConnectionPage.cpp
  jux_vup_pages VupProtocol/pages/src/OwnDetailsPages.cpp
)

# Libraries that tests link beside the plug-in holding the same code: built
# file by file, a test takes only the objects it needs, so the plug-in's copies
# of the rest do not collide with its own.
set(jux_unity_off jux_jabber_engine)

# Called once every target exists.
function(jux_unity_exclusions)
  foreach(target ${jux_unity_off})
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
  set(pairs ${jux_unity_alone})
  while(pairs)
    list(POP_FRONT pairs target file)
    if(TARGET ${target})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endwhile()
endfunction()
