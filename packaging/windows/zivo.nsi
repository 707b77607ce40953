; Zivo's Windows setup: a per-user install (no administrator rights) under
; %LOCALAPPDATA%\Programs\Zivo, a Start-menu shortcut and an uninstaller in the user's uninstall
; key. /S installs or removes silently (the updater's way); the uninstaller keeps the user's data
; folder %LOCALAPPDATA%\Zivo unless its option is ticked or /REMOVEDATA is given.
;   makensis -DVERSION=x.y.z -DICON=<zivo.ico> -DINSTALL_LIST=<nsh> -DUNINSTALL_LIST=<nsh> -DOUTFILE=<setup.exe> zivo.nsi
; scripts/package.sh makes the installed tree and both lists (File lines, Delete and RMDir lines).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Zivo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zivo"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Zivo"
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Zivo developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zivo.exe"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Every Zivo of this user: the files cannot be replaced or removed while one runs, and a
; launch at start-up entry may point at any copy.
!macro StopZivo
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM zivo.exe'
  Pop $0
  Sleep 500
!macroend

Section "Zivo" SecProgram
  SectionIn RO
  SetShellVarContext current
  !insertmacro StopZivo
  !include "${INSTALL_LIST}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Zivo.lnk" "$INSTDIR\zivo.exe" "" "$INSTDIR\zivo.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Zivo developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://zivo.app"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zivo.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.Zivo" SecUnProgram
  SectionIn RO
  SetShellVarContext current
  !insertmacro StopZivo
  DeleteRegValue HKCU "${RUN_KEY}" "Zivo"
  Delete "$SMPROGRAMS\Zivo.lnk"
  ; Only the files this setup put there: the folder may hold others the user chose to keep.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Zivo's settings and data" SecUnData
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\Zivo"
SectionEnd

LangString DESC_UnData ${LANG_ENGLISH} "Also removes your settings, to-dos, shelf and logs (%LOCALAPPDATA%\Zivo)."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnData} $(DESC_UnData)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecUnData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
