# The Ember+ provider the node controller starts by its switch; the node
# controller is its EmberNodeView.
target_link_libraries(nmos PUBLIC ember)
