# VELARMO_VERSION, the version of this build: the project's major.minor, then
# the number of commits that lead to the checked-out one and its short hash
# (1.0.172+g9258bea). Each new commit makes a higher version, as dpkg orders
# them, so a package built later installs over one built earlier. Outside a
# git checkout (an exported tree) the count is 0.
# VELARMO_VERSION_DATE is the commit's date (RFC 2822, for the package's
# changelog) and VELARMO_VERSION_DAY its day (YYYY-MM-DD).
find_package(Git QUIET)
set(VELARMO_VERSION_COUNT 0)
set(VELARMO_VERSION_HASH "")
set(VELARMO_VERSION_DATE "")
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE velarmo_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE velarmo_git_status ERROR_QUIET)
    if(velarmo_git_status EQUAL 0)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE VELARMO_VERSION_COUNT OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%h%n%aD%n%as --abbrev=7 HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE velarmo_git_head OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REPLACE "\n" ";" velarmo_git_head "${velarmo_git_head}")
        list(GET velarmo_git_head 0 VELARMO_VERSION_HASH)
        list(GET velarmo_git_head 1 VELARMO_VERSION_DATE)
        list(GET velarmo_git_head 2 VELARMO_VERSION_DAY)
        # a commit, a checkout or a reset moves HEAD and writes its log:
        # the build configures again and takes the new version
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velarmo_git_dir}/HEAD)
        if(EXISTS ${velarmo_git_dir}/logs/HEAD)
            set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                ${velarmo_git_dir}/logs/HEAD)
        endif()
    endif()
endif()
set(VELARMO_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${VELARMO_VERSION_COUNT})
if(VELARMO_VERSION_HASH)
    string(APPEND VELARMO_VERSION "+g${VELARMO_VERSION_HASH}")
else()
    string(TIMESTAMP VELARMO_VERSION_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    string(TIMESTAMP VELARMO_VERSION_DAY "%Y-%m-%d" UTC)
endif()
message(STATUS "Velarmo version ${VELARMO_VERSION}")
