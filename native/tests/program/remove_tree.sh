# remove_tree <folder>: removes a test's home. The view's helper processes may
# outlive the program for a moment and still write into its cache, so removing
# is retried until they are gone.
remove_tree() {
  for _ in $(seq 50); do
    rm -rf "$1" 2>/dev/null && return
    sleep 0.1
  done
  rm -rf "$1"
}
