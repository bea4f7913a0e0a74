# `make bundle`'s target. Included by the build, it defines tovr_add_bundle_target(); run by that
# target with -P, it makes the bundle. macdeployqt is looked up when the target runs, never
# cached by a configure: a qttools installed after the build was configured is found without a
# fresh build folder.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  # bundle: copies `app` to `deployed`, puts Qt inside it with macdeployqt (beside Qt's own
  # programs in `qt_bins`, else on PATH) and finishes it with `finish`. DEPENDS as for
  # add_custom_target.
  function(tovr_add_bundle_target app deployed qt_bins finish)
    add_custom_target(bundle
      COMMAND ${CMAKE_COMMAND} "-DAPP=${app}" "-DDEPLOYED=${deployed}" "-DQT_BINS=${qt_bins}"
        "-DFINISH=${finish}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
      ${ARGN}
      COMMENT "Making ${deployed}"
      VERBATIM)
  endfunction()
  return()
endif()

find_program(macdeployqt macdeployqt HINTS "${QT_BINS}" NO_CACHE)
if(NOT macdeployqt)
  message(FATAL_ERROR "macdeployqt was not found beside Qt or on PATH (brew install qttools)")
endif()
file(REMOVE_RECURSE "${DEPLOYED}")
get_filename_component(folder "${DEPLOYED}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
foreach(step IN ITEMS copy deploy finish)
  if(step STREQUAL "copy")
    set(command ditto "${APP}" "${DEPLOYED}")
  elseif(step STREQUAL "deploy")
    set(command "${macdeployqt}" "${DEPLOYED}" -always-overwrite)
  else()
    set(command "${FINISH}" "${DEPLOYED}")
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${command} failed: ${failed}")
  endif()
endforeach()
